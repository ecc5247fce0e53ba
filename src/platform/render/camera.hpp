#pragma once
// A camera. The active one (its object on) draws the scene; cameras are switched by turning
// their objects on and off.

#include "platform/core/component.hpp"

namespace gw {

class Camera : public Component {
public:
  float fov = 60.0f;  // vertical, degrees
  float near_plane = 0.3f;
  float far_plane = 1000.0f;
  int depth = 0;  // of several active cameras the highest depth draws
};

}  // namespace gw
