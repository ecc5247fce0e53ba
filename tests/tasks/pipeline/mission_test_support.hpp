#pragma once
// For the mission tests: the bomb's blast gives the loose objects a rigid body with a drag.

#include "platform/core/scene_object.hpp"
#include "platform/physics/rigidbody.hpp"

namespace gw::test {

// The drag of the object's rigid body, or -1 when it has none.
inline float body_drag(const SceneObject& o) {
  const auto* body = o.get_component<Rigidbody>();
  return body ? body->drag : -1;
}

}  // namespace gw::test
