/*
 * Passes a walker's move to the physics world, or shifts the object directly, and registers its
 * fields.
 */
#include "platform/physics/character_controller.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/physics_world.hpp"

namespace gw {

void CharacterController::move(glm::vec3 displacement) {
  if (PhysicsWorld* w = physics(); w && is_active_and_enabled()) {
    // During this call the world still reads the old grounded_, to reach a step further down after
    // standing.
    grounded_ = w->move_character(*this, displacement);
    return;
  }
  // A disabled walker comes here too and meets no walls.
  transform().set_world_position(transform().world_position() + displacement);
  grounded_ = false;
}

GW_COMPONENT(CharacterController, [](TypeBuilder<CharacterController>& t) {
  t.field("center", &CharacterController::center);
  t.field("radius", &CharacterController::radius).hint("m");
  t.field("height", &CharacterController::height).hint("m");
  t.field("step_offset", &CharacterController::step_offset).hint("m");
  t.field("slope_limit", &CharacterController::slope_limit).hint("degrees");
});

}  // namespace gw
