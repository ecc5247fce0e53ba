#pragma once
// A line (or lines) of UI text, in the bundled DejaVu Sans. Long text wraps at the rectangle's
// width; "\n" starts a new line.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Text : public Component {
public:
  std::string text;
  glm::vec3 color{1.0f};
  float size = 32.0f;  // pixels at the reference resolution

  bool bold = true;
  std::string align = "center";   // "left", "center" or "right"
  std::string valign = "middle";  // "top", "middle" or "bottom"
  bool wrap = true;
  bool shadow = false;  // a soft dark copy under it, for text over the 3D view
};

}  // namespace gw
