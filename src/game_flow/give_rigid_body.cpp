/*
 * Finds the body type by name, reuses or adds a component of that type, and writes the drag
 * through its field table.
 */
#include "game_flow/give_rigid_body.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

bool give_rigid_body(gw::SceneObject& o, float drag, std::string_view type_name) {
  const gw::TypeInfo* type = gw::TypeRegistry::find(type_name);
  if (!type || !type->make) return false;
  const gw::FieldInfo* field = type->field("drag");
  // The last of the tests on the type; they come before the object is touched, so a failure here
  // leaves it as it was.
  if (!field || field->kind != gw::FieldKind::Float || !field->set_value) return false;
  gw::Component* body = nullptr;
  for (const auto& c : o.components())
    if (!c->destroyed() && &c->type() == type) {
      body = c.get();
      break;
    }
  // Added only when the search found none, so repeated calls do not pile up bodies.
  if (!body) body = o.add_component(type_name);
  if (!body) return false;
  field->set_value(*body, drag);
  return true;
}
