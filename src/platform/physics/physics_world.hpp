#pragma once
// The physics world: one Bullet dynamics world for the engine's scene, stepped once per fixed
// physics step (0.02 s of game time; none while the time scale is 0).
//
// What joins it: every live collider (enabled, object active in the scene). Colliders tell their
// engine's world (Component::physics()) themselves when they become live or stop being live (Collider::on_enable /
// on_disable), so a collider switched off leaves the world at once and a collider added with
// add_component is built at the next step, after its fields are set. The scene is also scanned
// when the world is made and after every scene load, for colliders that went live while no
// world existed.
//
// Body kinds, by the nearest live Rigidbody on the collider's object or above it:
//   - a non-kinematic Rigidbody: the solid colliders under it form one simulated body with the
//     Rigidbody's mass, its centre of mass at the Rigidbody's object; its pose is written back
//     to that object after each step. A script that moves the object teleports the body.
//   - a kinematic Rigidbody or none: the collider follows its object's scene pose every step
//     and pushes simulated bodies out of its way.
//   - a trigger (is_trigger) anywhere: a volume with no response that follows its object.
//   - a CharacterController: always kinematic; its script moves it.
// Shape sizes are the collider's fields times the object's world scale. A change of a field
// rebuilds the shape at the next step, and so does a change of scale of a static, kinematic or
// trigger collider (a simulated body keeps the scale it was built with). Re-parenting a collider
// under a different Rigidbody is noticed only when a Rigidbody is added, removed, switched or
// made kinematic.
//
// Triggers: after each step, every contact that began between a trigger and another live
// collider (trigger or solid, static or moving, except ground colliders) is delivered once,
// with on_trigger_enter, to every live component of both objects: the trigger's components
// get the other collider, the other object's components get the trigger. Two colliders of the
// same object, or under the same Rigidbody (a machine's bucket and its teeth), never count.
// Contacts are real overlaps of the shapes, not of their bounding boxes, as Bullet's collision
// pass of the step saw them (the poses at the start of the step). A pair that separates and
// touches again begins again; so does a pair that still overlaps when one side is switched
// back on. A contact waits, still overlapping, until every live component of both objects has
// run on_start.
//
// Make one world per engine, after the engine, and let it go before the engine.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"

namespace gw {

class Collider;
class CharacterController;
class Rigidbody;
class SceneObject;

class PhysicsWorld : public EngineSystem {
public:
  struct RaycastHit {
    glm::vec3 point{0.0f};   // world position of the hit
    glm::vec3 normal{0.0f};  // world surface normal, facing the ray
    float distance = 0.0f;   // m from the ray's start
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
  };

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void physics_step(float seconds) override;
  void scene_loaded() override;
  void object_destroyed(SceneObject& o) override;

  glm::vec3 gravity() const;  // m/s^2; (0, -9.81, 0)

  // The nearest solid collider on the segment from `from` to `to` (triggers are passed
  // through). Colliders of `ignore` and of the objects below it are passed through too (a
  // camera looking past its own machine). Poses are those of the last physics step.
  bool raycast(glm::vec3 from, glm::vec3 to, RaycastHit& hit, const SceneObject* ignore = nullptr);

  // Simulated bodies at rest fall asleep (cost nothing) until something touches them. Off
  // keeps every body awake: for measuring the worst case.
  void set_sleeping_allowed(bool on);

  // What the world holds now (tests, diagnostics). Colliders switched on since the last step
  // are not counted until it has built them.
  std::size_t collider_count() const;  // colliders in the world, including triggers
  std::size_t body_count() const;      // simulated bodies

private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;
  struct Impl;

  void collider_on(Collider& c);
  void collider_off(Collider& c);
  void rigidbody_changed(Rigidbody& rb);
  // Moves the character's capsule; returns whether it ends standing on walkable ground.
  bool move_character(CharacterController& c, glm::vec3 displacement);

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gw
