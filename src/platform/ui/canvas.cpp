/*
 * Turns a canvas's settings into a single layout scale and an area kind, and reports an area name
 * it does not know.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/rect_transform.hpp"

namespace gw {

float Canvas::scale_for(glm::vec2 screen) const {
  // Each side counts as at least 1, so the divisions are defined. The smaller ratio wins: 1024x768
  // gives min(0.8, 1.07) = 0.8, which leaves 1280x960 reference px to lay out in.
  const glm::vec2 ref = glm::max(RectTransform::pair(reference_size, {1280.0f, 720.0f}), glm::vec2(1.0f));
  return std::max(0.0f, std::min(screen.x / ref.x, screen.y / ref.y));
}

Canvas::Area Canvas::area_kind() const {
  if (area == "screen") return Area::Screen;
  if (area == "top") return Area::Top;
  if (area == "bottom") return Area::Bottom;
  return Area::Play;
}

void Canvas::check(SceneCheck& out) const {
  // Empty and unknown names both come back as Play; the first test tells them apart.
  if (!area.empty() && area_kind() == Area::Play)
    out.problem(*this, "area \"" + area + "\" is none of \"\", \"screen\", \"top\" or \"bottom\"");
}

GW_COMPONENT(Canvas, [](TypeBuilder<Canvas>& t) {
  t.field("sorting_order", &Canvas::sorting_order).hint("higher draws on top");
  t.field("reference_size", &Canvas::reference_size).hint("[w, h] px the layout is made for");
  t.field("area", &Canvas::area)
      .hint("\"\": the game's part of the screen; \"screen\", or a banner's \"top\" / \"bottom\"");
});

}  // namespace gw
