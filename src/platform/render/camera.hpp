#pragma once
// A camera. The active one (its object on) draws the scene; cameras are switched by turning
// their objects on and off.

#include <optional>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Camera : public Component {
public:
  float fov = 60.0f;  // vertical, degrees
  float near_plane = 0.3f;
  float far_plane = 1000.0f;
  int depth = 0;  // of several active cameras the highest depth draws

  // Where a world point is drawn on a screen of `screen` units (x right, y down from the top
  // left), as the renderer draws this camera's view; none when it is behind the camera.
  std::optional<glm::vec2> screen_point(glm::vec3 world, glm::vec2 screen) const;
};

}  // namespace gw
