#pragma once
// Colliders: the shapes the physics world builds its bodies and trigger volumes from.
// A disabled collider neither touches nor is touched. Trigger volumes report the colliders
// that begin to overlap them, to the components of both objects (on_trigger_enter).

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Collider : public Component {
public:
  bool is_trigger = false;
  glm::vec3 center{0.0f};  // local offset of the shape

  // The object the other side of a contact belongs to (tag, parents).
  SceneObject& owner() const { return object(); }
};

class BoxCollider : public Collider {
public:
  glm::vec3 size{1.0f};  // full extents, in the object's local units
};

class SphereCollider : public Collider {
public:
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, along local Y
};

}  // namespace gw
