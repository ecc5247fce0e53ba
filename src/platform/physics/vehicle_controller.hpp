#pragma once
// The drivable-vehicle controller of a machine. It drives only while it accepts the player's
// input ("drive on"); with the switch off ("drive off") it ignores throttle, brake and steering
// and the machine stands with its brakes on.

#include "platform/core/component.hpp"

namespace gw {

class VehicleController : public Component {
public:
  bool accept_input = false;  // every machine starts ignoring input; the level set-up turns one on
  bool tracked = false;       // tracks turn on the spot; wheels steer
  float max_speed = 8.0f;     // metres per second
  float max_steer = 30.0f;    // degrees of wheel angle (wheeled machines)

  // Drive on or off the machine `vehicle` (its controller is on it or below it); a machine
  // without one is left alone.
  static void drive(SceneObject* vehicle, bool on);
};

}  // namespace gw
