#pragma once
// A walking character that turns toward a target and walks after it, every physics step, until
// it comes within 3 units; then it stands for good, whatever the target does next. It follows
// only a target at most followRange away, walks only while standing on ground (in the air it
// keeps its last velocity and falls faster each step), and plays its Walk and Idle clips on the
// ClipPlayer of its own object.
//
// Speeds are as the level data gives them: the walk is the local vector (0, 0, 10) times
// maxForwardSpeed, 60 units a second with the default of 6; a scene that wants a stroll sets
// maxForwardSpeed lower (0.3 is 3 units a second). A follower without a target stands still.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class CharacterController;
class SceneObject;
}  // namespace gw

class PlayerFollower : public gw::Component {
public:
  gw::Ref<gw::CharacterController> controller;  // taken from its own object when the scene starts
  glm::vec3 moveDirection{0.0f};                // units per second, kept between steps
  float maxForwardSpeed = 6;                    // multiplies the forward vector (0, 0, 10)
  float gravity = 20;                           // units per second squared
  std::string Idle;                             // clip played standing
  std::string Walk;                             // clip played walking
  gw::Ref<gw::SceneObject> targetPlayer;        // whom to follow
  int followRange = 20;                         // units: a farther target is not followed
  bool isNear = false;                          // arrived; never cleared

  static constexpr float kStopDistance = 3.0f;     // units: closer than this it does not walk
  static constexpr float kArrivedDistance = 5.0f;  // units: this close and not walking, it has arrived

  void on_start() override;
  void on_physics_step() override;
};
