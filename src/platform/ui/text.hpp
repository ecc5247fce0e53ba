#pragma once
// A line (or lines) of UI text.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Text : public Component {
public:
  std::string text;
  glm::vec3 color{1.0f};
  float size = 32.0f;  // pixels at the reference resolution
};

}  // namespace gw
