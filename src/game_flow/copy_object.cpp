/*
 * Duplicates an object tree in two stages. copy_tree first builds the whole tree detached from the
 * scene, calling itself for the children and copy_values for the components. Then copy_object
 * poses the finished root and hands it to the engine, so the scene receives a complete tree.
 */
#include "game_flow/copy_object.hpp"

#include <exception>
#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace {

// Copies field by field through the type's field table; a field that throws is logged and keeps
// its fresh value while the rest are still copied.
void copy_values(const gw::Component& from, gw::Component& to) {
  to.set_enabled(from.enabled());
  for (const gw::FieldInfo& f : from.type().fields) {
    if (f.is_reference() || f.runtime_only || !f.get_value || !f.set_value) continue;
    try {
      f.set_value(to, f.get_value(from));
    } catch (const std::exception& e) {
      gw::log::write("copy of " + from.object().path() + ": " + from.type_name() + "." + f.name + ": " + e.what());
    }
  }
}

// Built outside the scene, so no component is created or started before the whole tree exists.
std::shared_ptr<gw::SceneObject> copy_tree(const gw::SceneObject& from, gw::SceneObject* parent) {
  auto to = std::make_shared<gw::SceneObject>(from.name());
  if (parent) to->set_parent(parent, false);
  to->set_tag(from.tag());
  to->set_active(from.active_self());
  to->transform().set_local_position(from.transform().local_position());
  to->transform().set_local_euler(from.transform().local_euler());
  // Just the object's own scale is taken. An original of scale 2 under a parent of scale 3 appears
  // at 6, but its copy, a root, at 2.
  to->transform().set_local_scale(from.transform().local_scale());
  for (const auto& c : from.components()) {
    if (c->destroyed() || !c->type().make) continue;
    if (gw::Component* made = to->add_component(c->type_name())) copy_values(*c, *made);
  }
  // The pointer returned for a child is dropped, so the link to its parent is what keeps the child
  // alive.
  for (const auto& ch : from.children())
    if (!ch->destroyed()) copy_tree(*ch, to.get());
  return to;
}

}  // namespace

gw::SceneObject& copy_object(const gw::SceneObject& original, const glm::vec3& world_position,
                             const glm::quat& world_rotation) {
  std::shared_ptr<gw::SceneObject> root = copy_tree(original, nullptr);
  root->set_active(true);
  root->transform().set_local_position(world_position);  // a root: local is world
  root->transform().set_world_rotation(world_rotation);
  // Taken before the move below, which leaves `root` empty; the object itself lives on with the
  // engine.
  gw::SceneObject& placed = *root;
  original.engine().add_root(std::move(root));
  return placed;
}
