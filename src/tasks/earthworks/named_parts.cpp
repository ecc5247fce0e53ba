/*
 * Walks an object's component list and matches registered type names as text, so no render or
 * physics header is needed.
 */
#include "tasks/earthworks/named_parts.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

int NamedParts::switch_off_renderers(gw::SceneObject& o) {
  int n = 0;
  for (const auto& c : o.components()) {
    // Matching the ending takes in all renderer kinds at once, such as a name like MeshRenderer.
    if (c->destroyed() || !std::string_view(c->type_name()).ends_with(kRendererSuffix)) continue;
    c->set_enabled(false);
    ++n;
  }
  return n;
}

bool NamedParts::call_operation(gw::SceneObject& o, std::string_view type, std::string_view op) {
  for (const auto& c : o.components()) {
    if (c->destroyed() || c->type_name() != type) continue;
    const gw::MethodInfo* m = c->type().method(op);
    // The first live component of the type decides: if it lacks the operation, later ones are not
    // tried.
    if (!m) return false;
    m->call(*c, 0);
    return true;
  }
  return false;
}

void NamedParts::freeze_rigid_body(gw::SceneObject* o) {
  if (o) call_operation(*o, kRigidbody, kFreezeAll);
}

gw::Component* NamedParts::add_rigid_body(gw::SceneObject& o) { return o.add_component(kRigidbody); }
