#pragma once
// Colliders: the shapes the physics world builds its bodies and trigger volumes from.
// A disabled collider neither touches nor is touched. Trigger volumes report the colliders
// that begin to overlap them, to the components of both objects (on_trigger_enter).
//
// A collider joins the physics world when it becomes live (enabled, object active) and leaves
// it at once when it stops being live; it tells PhysicsWorld::current() itself, so nothing has
// to scan the scene for it. Sizes are in the object's local units: the world scale applies.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Collider : public Component {
public:
  // Which kind of collider this is, for the code that reads every collider at every step.
  enum class Shape { Box, Sphere, Capsule, Character };
  Shape shape() const { return shape_; }

  bool is_trigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape
  // Big static floors and terrain: bodies and walkers stand on them, but they never count as
  // touching a trigger (a bucket trigger would report the ground at every dig otherwise).
  bool ground = false;

  // The object the other side of a contact belongs to (tag, parents).
  SceneObject& owner() const { return object(); }

  // Joining and leaving the physics world. Final: a collider that skipped them would be missed.
  void on_enable() final;
  void on_disable() final;

protected:
  explicit Collider(Shape s) : shape_(s) {}

private:
  Shape shape_;
};

class BoxCollider : public Collider {
public:
  BoxCollider() : Collider(Shape::Box) {}
  glm::vec3 size{1.0f};  // full extents, in the object's local units
};

class SphereCollider : public Collider {
public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius = 0.5f;  // scaled by the largest axis of the object's world scale
};

class CapsuleCollider : public Collider {
public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  float radius = 0.5f;  // scaled by the larger of the X and Z world scales
  float height = 2.0f;  // end to end, along local Y
};

}  // namespace gw
