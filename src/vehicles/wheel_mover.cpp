#include "vehicles/wheel_mover.hpp"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace {
// Turns about the object's own axis: the new local rotation is the old one followed by the turn.
void turn_about(gw::Transform& t, const glm::vec3& axis, float degrees) {
  const glm::quat q = t.local_rotation() * glm::angleAxis(glm::radians(degrees), axis);
  t.set_local_euler(gw::Transform::quat_to_euler(q));
}
}  // namespace

void WheelMover::on_frame() {
  const float d = turnSpeed * direction;
  gw::Transform& t = transform();
  if (X) turn_about(t, {1, 0, 0}, d);
  if (Y) turn_about(t, {0, 1, 0}, d);
  if (Z) turn_about(t, {0, 0, 1}, d);
}

GW_COMPONENT(WheelMover, [](gw::TypeBuilder<WheelMover>& t) {
  t.field("turnSpeed", &WheelMover::turnSpeed).hint("degrees per frame");
  t.field("X", &WheelMover::X);
  t.field("Y", &WheelMover::Y);
  t.field("Z", &WheelMover::Z);
  t.field("direction", &WheelMover::direction);
});
