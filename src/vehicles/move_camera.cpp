/*
 * Adds axis times speed times frame time to the rig's world position, one world axis after
 * another.
 */
#include "vehicles/move_camera.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"

void MoveCamera::on_after_frame() {
  const float dt = engine().time().delta();
  const float h = input().axis("Horizontal");
  const float v = input().axis("Vertical");
  const float f = input().axis("Fire1");
  gw::Transform& t = transform();
  // Multiplying by dt keeps the pace independent of the frame rate: at speed 3 and full deflection
  // a frame of 0.02 s moves the rig 0.06 units.
  t.set_world_position(t.world_position() + glm::vec3(-1, 0, 0) * v * speed * dt);
  t.set_world_position(t.world_position() + glm::vec3(0, 0, 1) * h * speed * dt);
  t.set_world_position(t.world_position() + glm::vec3(0, 1, 0) * f * ZoomSpeed * dt);
}

GW_COMPONENT(MoveCamera, [](gw::TypeBuilder<MoveCamera>& t) {
  t.field("speed", &MoveCamera::speed).hint("units/s");
  t.field("ZoomSpeed", &MoveCamera::ZoomSpeed).hint("units/s");
});
