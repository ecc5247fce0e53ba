#include "platform/ui/ui_layout.hpp"

#include <algorithm>
#include <optional>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace gw {
namespace {

// Reference px a pressed control sinks when its image has no shadow to sink into.
constexpr float kPressDepth = 3.0f;

template <class T>
T* live(const SceneObject& o) {
  T* c = o.get_component<T>();
  return c && c->is_active_and_enabled() ? c : nullptr;
}

struct Walker {
  const std::function<bool(const SceneObject&)>& held;
  std::vector<UiLayout::Element>& out;
  int layer = 0;

  struct Inherited {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    bool dimmed = false;
  };

  // `units`: the screen units per reference pixel of the parent's contents.
  void walk(SceneObject& o, const UiRect& parent, float units, Inherited in, bool is_root) {
    UiLayout::Element e;
    e.object = &o;
    e.layer = layer;
    const RectTransform* rt = is_root ? nullptr : live<RectTransform>(o);
    e.rect = rt ? rt->place(parent, units) : parent;
    e.scale = rt ? rt->inner_scale(units) : units;
    if (const CanvasGroup* g = live<CanvasGroup>(o)) {
      in.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      in.interactable = in.interactable && g->interactable;
      in.blocks = in.blocks && g->blocks_raycasts;
    }
    e.alpha = in.alpha;
    e.interactable = in.interactable;
    e.blocks_raycasts = in.blocks;
    e.image = live<Image>(o);
    e.text = live<Text>(o);
    e.button = live<Button>(o);
    e.axis_button = live<AxisButton>(o);
    e.joystick = live<Joystick>(o);
    // A switched-off button still shows, greyed with all it holds: it is the component that
    // ignores taps, not the picture. A button inside it that takes taps is not greyed.
    if (const Button* b = o.get_component<Button>(); b && !b->destroyed())
      in.dimmed = !(b->is_active_and_enabled() && b->interactable && in.interactable);
    e.dimmed = in.dimmed;
    const bool control = e.button || e.axis_button || e.joystick;
    e.pressed = control && held && held(o);
    if (e.pressed) {
      const float depth = e.image && e.image->shadow > 0.0f ? e.image->shadow : kPressDepth;
      e.rect = e.rect.moved({0.0f, depth * e.scale});
    }
    if (e.image || e.text || control) out.push_back(e);
    for (const auto& child : o.children()) {
      if (!child->active_in_hierarchy()) continue;
      if (child->get_component<Canvas>()) continue;  // a canvas of its own: a layer of its own
      walk(*child, e.rect, e.scale, in, false);
    }
  }
};

}  // namespace

bool UiLayout::Element::tap_target() const {
  if (!blocks_raycasts) return false;
  return (image && image->raycast_target) || button || axis_button || joystick;
}

bool UiLayout::clickable(const Element& e) {
  return e.button && e.interactable && e.button->interactable && e.button->is_active_and_enabled();
}

namespace {

std::vector<Canvas*> live_canvases(const Engine& engine) {
  std::vector<Canvas*> canvases = engine.find_components<Canvas>();
  std::erase_if(canvases, [](const Canvas* c) { return !c->is_active_and_enabled(); });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sorting_order < b->sorting_order; });
  return canvases;
}

std::vector<UiLayout::Element> walk_canvas(Canvas& canvas, const UiRect& area, int layer,
                                           const std::function<bool(const SceneObject&)>& held) {
  std::vector<UiLayout::Element> out;
  Walker w{held, out};
  w.layer = layer;
  w.walk(canvas.object(), area, canvas.scale_for(area.size()), {}, true);
  return out;
}

// The game's part of the screen, given the canvases in drawing order.
UiRect game_part(const std::vector<Canvas*>& canvases, glm::vec2 screen) {
  const UiRect whole{{0.0f, 0.0f}, screen};
  UiRect area = whole;
  const std::function<bool(const SceneObject&)> none;
  for (Canvas* c : canvases) {
    const Canvas::Area kind = c->area_kind();
    if (kind != Canvas::Area::Top && kind != Canvas::Area::Bottom) continue;
    // The band reaches from its edge to the far side of what the banner draws; the layer's root
    // always spans the whole screen, so only what it holds counts.
    std::optional<float> far;
    for (const auto& e : walk_canvas(*c, whole, 0, none)) {
      if (e.object == &c->object() || e.rect.size().x <= 0.0f || e.rect.size().y <= 0.0f) continue;
      const float edge = kind == Canvas::Area::Top ? e.rect.max.y : e.rect.min.y;
      far = !far ? edge : kind == Canvas::Area::Top ? std::max(*far, edge) : std::min(*far, edge);
    }
    if (!far) continue;
    if (kind == Canvas::Area::Top) area.min.y = std::max(area.min.y, std::clamp(*far, 0.0f, screen.y));
    else area.max.y = std::min(area.max.y, std::clamp(*far, 0.0f, screen.y));
  }
  area.max.y = std::max(area.max.y, area.min.y);  // banners at both edges that meet leave nothing
  return area;
}

}  // namespace

UiRect UiLayout::game_area(const Engine& engine, glm::vec2 screen) { return game_part(live_canvases(engine), screen); }

std::vector<UiLayout::Element> UiLayout::build(const Engine& engine, glm::vec2 screen,
                                               const std::function<bool(const SceneObject&)>& held) {
  const std::vector<Canvas*> canvases = live_canvases(engine);
  const UiRect whole{{0.0f, 0.0f}, screen};
  const UiRect game = game_part(canvases, screen);
  std::vector<Element> out;
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    const bool own = canvases[i]->area_kind() == Canvas::Area::Play;
    auto layer = walk_canvas(*canvases[i], own ? game : whole, static_cast<int>(i), held);
    out.insert(out.end(), std::make_move_iterator(layer.begin()), std::make_move_iterator(layer.end()));
  }
  return out;
}

}  // namespace gw
