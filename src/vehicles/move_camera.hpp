#pragma once
// A free camera rig panned and raised with the generic axes, along the world's axes (not the
// camera's own): "Vertical" moves it toward world -X, "Horizontal" toward +Z, "Fire1" up.

#include "platform/core/component.hpp"

class MoveCamera : public gw::Component {
public:
  float speed = 3;      // units per second at full deflection
  float ZoomSpeed = 3;  // rise, units per second at full deflection

  void on_after_frame() override;
};
