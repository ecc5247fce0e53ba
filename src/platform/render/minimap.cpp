/*
 * Registers the minimap's fields and lets other code retarget a minimap through the object that
 * carries it.
 */
#include "platform/render/minimap.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

void Minimap::point(SceneObject* carrier, SceneObject* t) {
  if (!carrier) return;
  // A null target is passed on and clears the current one.
  if (auto* m = carrier->get_component<Minimap>()) m->set_target(t);
}

GW_COMPONENT(Minimap, [](TypeBuilder<Minimap>& t) {
  t.field("target", &Minimap::target).optional();
  t.field("view_size", &Minimap::view_size).hint("metres");
  t.field("heading_up", &Minimap::heading_up).optional();
});

}  // namespace gw
