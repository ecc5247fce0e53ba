#pragma once
// Marks an object for the minimap: a coloured dot drawn at its position while the component is
// live. Removing an object's icon at once is destroying (or disabling) this component.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class MinimapIcon : public Component {
public:
  glm::vec3 color{1.0f, 0.3f, 0.2f};
  float size = 3.0f;  // metres across on the map
};

}  // namespace gw
