#pragma once
// The rule every arm, blade and magnet joint follows, one increment per physics step.
//
// A joint input is an axis truncated toward zero, so only a full deflection (exactly +1 or -1)
// moves a joint. The limit test comes before the increment and is strict, so a joint may pass
// its limit by at most one increment, then stops in that direction and can always move back.

#include <string_view>

#include <glm/glm.hpp>

namespace gw {
class Component;
class SceneObject;
}  // namespace gw

namespace joint {

// The named axis truncated toward zero: -1, 0 or +1, as `control` reads it: 0 while the machine
// it belongs to (the VehicleController on its object or above it) is not the one the player
// drives, so a parked or waiting machine never follows the arm keys meant for another. A rig
// without a vehicle controller reads the axis as it is.
int input(const gw::Component& control, std::string_view axis);

// A local Euler angle folded into (-180, 180]: above 180 counts as negative (exactly 180 stays).
float wrapped(float degrees);

// What a joint is measured by for its limit test.
enum class Measure { EulerX, EulerY, EulerXWrapped, EulerYWrapped, PositionY };

// One limited step of `joint` by `state`; stores the sampled value in `angle`. With state 0 (or
// an unset joint) nothing is read or written. Otherwise the step, taken or held at the limit,
// is told to the machine's HydraulicSound, if it has one.
void step(gw::SceneObject* joint, int state, Measure measure, float min, float max, const glm::vec3& increment,
          float& angle);

}  // namespace joint
