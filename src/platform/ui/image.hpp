#pragma once
// A picture element of the UI: a colour, an optional sprite (a texture name), and a fill
// amount for bars. Shown while the component is enabled and its object active.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Image : public Component {
public:
  glm::vec3 color{1.0f};
  float alpha = 1.0f;
  std::string sprite;      // texture name under assets/textures, or empty for a plain colour
  float fill_amount = 1.0f;  // 0..1, drawn from the left edge
};

}  // namespace gw
