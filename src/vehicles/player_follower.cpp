/*
 * Measures the straight-line distance to the target each physics step, then walks, stands for good
 * or ends the step early. A walking step turns the body first and takes the velocity from the new
 * facing, so it moves where it looks, not straight at the target. Without a CharacterController it
 * still turns and changes clips but does not move.
 */
#include "vehicles/player_follower.hpp"

#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/clip_player.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/character_controller.hpp"

namespace {

// The rotation that looks along the level direction `dir` with the world's up kept up.
glm::quat look_rotation(glm::vec3 dir) {
  // The columns are right, up and forward, so local +Z ends up along dir. For dir (1, 0, 0) right
  // is (0, 0, -1) and up (0, 1, 0). A zero or vertical dir has no valid result, so callers must
  // rule it out.
  const glm::vec3 z = glm::normalize(dir);
  const glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
  return glm::normalize(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)));
}

}  // namespace

void PlayerFollower::on_start() {
  controller = gw::Ref<gw::CharacterController>(object().get_component<gw::CharacterController>());
  if (auto* anim = object().get_component<gw::ClipPlayer>()) {
    anim->set_clip(Idle);
    anim->set_wrap(gw::ClipPlayer::Wrap::Loop);
    anim->play();
  }
}

void PlayerFollower::on_physics_step() {
  gw::SceneObject* target = targetPlayer.get();
  if (!target) return;
  const float dt = static_cast<float>(gw::GameTime::kPhysicsStep);
  gw::Transform& self = transform();
  const glm::vec3 offset = target->transform().world_position() - self.world_position();
  const float d = glm::length(offset);
  std::ostringstream line;
  line << "Distance: " << d;
  gw::log::write(line.str());

  auto* anim = object().get_component<gw::ClipPlayer>();
  // Between 3 and 5 units the outcome depends on isNear: at 4 units a follower that has not
  // arrived walks on, and at 2.9 it arrives. Once isNear is set, a target 10 units away reaches
  // the last branch and is ignored.
  if (d <= static_cast<float>(followRange) && d > kStopDistance && !isNear) {
    // A target straight above or below gives no direction to face: keep the present one.
    const glm::vec3 level{offset.x, 0.0f, offset.z};
    if (glm::length(level) > 1e-6f)
      self.set_world_rotation(glm::slerp(self.world_rotation(), look_rotation(level), dt * 10.0f));
    gw::log::write("InSide Outer IF");
    gw::CharacterController* cc = controller.get();
    if (cc && cc->is_grounded()) {
      gw::log::write("Inside Inner IF");
      moveDirection = self.world_rotation() * glm::vec3(0, 0, 10) * maxForwardSpeed;
    }
    // On the ground an upright body's y was just reset to 0, so the pull does not build up. In the
    // air it adds up: with gravity 20, a step of 0.02 s takes off another 0.4.
    moveDirection.y -= gravity * dt;
    if (cc) cc->move(moveDirection * dt);
    if (anim) anim->set_clip(Walk);
  } else if (d <= kArrivedDistance) {
    isNear = true;
    if (anim) anim->set_clip(Idle);
  } else {
    return;  // out of range: nothing this step
  }
  // Walking and arriving both end here, replacing the loop mode that on_start chose.
  if (anim) {
    anim->set_wrap(gw::ClipPlayer::Wrap::Once);
    anim->play();
  }
}

GW_COMPONENT(PlayerFollower, [](gw::TypeBuilder<PlayerFollower>& t) {
  using P = PlayerFollower;
  t.field("controller", &P::controller).optional().hint("its own, when the scene starts");
  t.field("moveDirection", &P::moveDirection).hint("units/s");
  t.field("maxForwardSpeed", &P::maxForwardSpeed);
  t.field("gravity", &P::gravity).hint("units/s^2");
  t.field("Idle", &P::Idle).hint("clip name");
  t.field("Walk", &P::Walk).hint("clip name");
  t.field("targetPlayer", &P::targetPlayer).optional().hint("none: stands still");
  t.field("followRange", &P::followRange).hint("units");
  t.field("isNear", &P::isNear);
});
