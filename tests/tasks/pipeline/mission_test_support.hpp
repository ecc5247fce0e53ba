#pragma once
// For the mission tests: the bomb's blast gives the loose objects the physics layer's rigid body
// by its registered name "Rigidbody". Until that layer is in the build, a body with just a drag
// stands in for it, registered under that name only when nothing else has taken it.

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw::test {

class StandInRigidbody : public Component {
public:
  float drag = 0;
};

inline void ensure_rigid_body_type() {
  if (TypeRegistry::find("Rigidbody")) return;
  register_component<StandInRigidbody>("Rigidbody",
                                       [](TypeBuilder<StandInRigidbody>& t) { t.field("drag", &StandInRigidbody::drag); });
}

// The drag of the object's rigid body, or -1 when it has none.
inline float body_drag(const SceneObject& o) {
  for (const auto& c : o.components())
    if (!c->destroyed() && c->type_name() == "Rigidbody") return c->type().field("drag")->get_value(*c).get<float>();
  return -1;
}

}  // namespace gw::test
