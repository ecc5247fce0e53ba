/*
 * Computes an element's screen rectangle from its parent's, and reports pairs that do not hold two
 * numbers. Layout does not depend on that report, since a bad pair is replaced by a default
 * wherever it is read.
 */
#include "platform/ui/rect_transform.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

glm::vec2 RectTransform::pair(const std::vector<float>& v, glm::vec2 fallback) {
  return v.size() == 2 ? glm::vec2(v[0], v[1]) : fallback;
}

glm::vec2 RectTransform::offset_xy() const { return pair(offset, glm::vec2(0.0f)); }
glm::vec2 RectTransform::size_xy() const { return pair(size, glm::vec2(100.0f)); }

// Finds the anchored span, sizes the element from it, then hangs it by its pivot. For anchors and
// pivot [1, 1], offset [-24, -24] and size [160, 96] in a 1280x720 parent at 1 unit per pixel, the
// pivot lands on (1256, 696) and the box starts at (1096, 600).
UiRect RectTransform::place(const UiRect& parent, float units) const {
  const glm::vec2 amin = pair(anchor_min, glm::vec2(0.5f));
  const glm::vec2 amax = pair(anchor_max, glm::vec2(0.5f));
  const glm::vec2 piv = pair(pivot, glm::vec2(0.5f));
  const glm::vec2 span = parent.size();
  const glm::vec2 lo = parent.min + amin * span;
  const glm::vec2 hi = parent.min + amax * span;
  const float own = scale > 0.0f ? scale : 1.0f;
  // The element's own scale covers the stretched span as well as the size. An inset larger than
  // the span gives zero, not a negative size.
  const glm::vec2 wh = glm::max((hi - lo + size_xy() * units) * own, glm::vec2(0.0f));
  // The offset takes the parent's units but not the element's own scale, so scaling leaves the
  // pivot where it is: a 100 px box at scale 2 with a central pivot grows 50 px on each side.
  const glm::vec2 at = glm::mix(lo, hi, piv) + offset_xy() * units;
  const glm::vec2 min = at - piv * wh;
  return {min, min + wh};
}

void RectTransform::check(SceneCheck& out) const {
  const std::pair<const char*, const std::vector<float>*> pairs[] = {
      {"anchor_min", &anchor_min}, {"anchor_max", &anchor_max}, {"pivot", &pivot}, {"offset", &offset}, {"size", &size}};
  for (const auto& [name, v] : pairs)
    if (v->size() != 2) out.problem(*this, std::string(name) + " needs two numbers, [x, y]");
}

GW_COMPONENT(RectTransform, [](TypeBuilder<RectTransform>& t) {
  t.field("anchor_min", &RectTransform::anchor_min).hint("[x, y] of the parent, 0..1 from the top-left");
  t.field("anchor_max", &RectTransform::anchor_max).hint("[x, y] of the parent, 0..1 from the top-left");
  t.field("pivot", &RectTransform::pivot).hint("[x, y] of itself, 0..1");
  t.field("offset", &RectTransform::offset).hint("[x, y] reference px, y down");
  t.field("size", &RectTransform::size).hint("[w, h] reference px, added to the anchored span");
  t.field("scale", &RectTransform::scale).hint("times itself and what it holds, about its pivot").optional();
});

}  // namespace gw
