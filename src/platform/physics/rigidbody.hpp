#pragma once
// A rigid body: makes the colliders of its object and of the children below it one simulated
// body that falls, is pushed and writes its pose back to the object after every physics step.
//
// A kinematic body is not simulated: its colliders follow the object's scene pose (scripts,
// tweens, parents) and push the simulated bodies they meet. A rigid body added at run time to
// an object that already has colliders (a rock chunk breaking loose) turns them into a body at
// the next physics step. A rigid body needs at least one solid (non-trigger) collider to move.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

class btRigidBody;

namespace gw {

class PhysicsWorld;

class Rigidbody : public Component {
public:
  float mass = 1.0f;           // kg; values below 1 g count as 1 g
  bool is_kinematic = false;   // true: moved by the scene, not by the simulation
  float drag = 0.0f;           // 1/s: speed decays as e^(-drag * t)
  float angular_drag = 0.05f;  // 1/s, the same for turning
  bool freeze_all = false;     // true: no axis may move or turn, velocity held at zero
  bool use_gravity = true;

  void set_kinematic(bool on);
  void freeze_all_constraints();   // freeze_all = true, at once
  void release_all_constraints();  // freeze_all = false, at once
  // m/s, world axes. Zero for kinematic bodies. A velocity set before the body is simulated
  // (the same frame it was added) is given to it when it starts.
  glm::vec3 velocity() const;
  void set_velocity(glm::vec3 v);
  // Newtons, world axes, through the centre; acts during the next physics step only.
  void add_force(glm::vec3 newtons);

  void on_enable() override;
  void on_disable() override;

private:
  friend class PhysicsWorld;
  btRigidBody* body_ = nullptr;  // set by the physics world while it simulates this body
  glm::vec3 pending_velocity_{0.0f};
  glm::vec3 pending_force_{0.0f};
};

}  // namespace gw
