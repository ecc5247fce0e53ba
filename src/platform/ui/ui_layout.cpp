#include "platform/ui/ui_layout.hpp"

#include <algorithm>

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
  float scale = 1.0f;

  struct Inherited {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    bool dimmed = false;
  };

  void walk(SceneObject& o, const UiRect& parent, Inherited in, bool is_root) {
    UiLayout::Element e;
    e.object = &o;
    e.layer = layer;
    e.scale = scale;
    const RectTransform* rt = is_root ? nullptr : live<RectTransform>(o);
    e.rect = rt ? rt->place(parent, scale) : parent;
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
      e.rect = e.rect.moved({0.0f, depth * scale});
    }
    if (e.image || e.text || control) out.push_back(e);
    for (const auto& child : o.children()) {
      if (!child->active_in_hierarchy()) continue;
      if (child->get_component<Canvas>()) continue;  // a canvas of its own: a layer of its own
      walk(*child, e.rect, in, false);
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

std::vector<UiLayout::Element> UiLayout::build(const Engine& engine, glm::vec2 screen,
                                               const std::function<bool(const SceneObject&)>& held) {
  std::vector<Canvas*> canvases = engine.find_components<Canvas>();
  std::erase_if(canvases, [](const Canvas* c) { return !c->is_active_and_enabled(); });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sorting_order < b->sorting_order; });
  std::vector<Element> out;
  Walker w{held, out};
  const UiRect whole{{0.0f, 0.0f}, screen};
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    w.layer = static_cast<int>(i);
    w.scale = canvases[i]->scale_for(screen);
    w.walk(canvases[i]->object(), whole, {}, true);
  }
  return out;
}

}  // namespace gw
