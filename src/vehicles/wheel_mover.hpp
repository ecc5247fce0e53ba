#pragma once
// Spins a wheel or a drum about chosen local axes, by a fixed number of degrees every frame
// (so the spin follows the frame rate).

#include "platform/core/component.hpp"

class WheelMover : public gw::Component {
public:
  float turnSpeed = 10;  // degrees per frame
  bool X = false, Y = false, Z = false;
  float direction = 1;  // -1 reverses

  void on_frame() override;
};
