#pragma once
// Makes an object a free rigid body with the given drag (1/s), the way the explosion throws the
// site's loose objects about. The rigid-body type is the one the physics layer registers under
// `type_name`; the game reaches it through the field table, so it needs nothing but the
// registered name and a float field "drag". An object that already has such a body keeps it and
// only gets the new drag.
//
// Returns false, changing nothing, when no such type is registered or it has no float "drag".

#include <string_view>

namespace gw {
class SceneObject;
}

bool give_rigid_body(gw::SceneObject& o, float drag, std::string_view type_name = "Rigidbody");
