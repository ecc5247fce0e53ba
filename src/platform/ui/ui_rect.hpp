#pragma once
// A rectangle on the screen: x to the right, y down from the top-left corner, in the window's
// screen units (the units of SDL mouse positions and window sizes).

#include <glm/glm.hpp>

namespace gw {

struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  // Edges: the top and left edges belong to the rectangle, the bottom and right ones do not, so
  // two buttons side by side never both take a tap on their shared edge.
  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  UiRect moved(glm::vec2 by) const { return {min + by, max + by}; }
  bool operator==(const UiRect&) const = default;
};

}  // namespace gw
