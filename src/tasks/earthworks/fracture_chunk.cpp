/*
 * Turns a trigger contact into a one-time detachment: guards first, then the change of parent,
 * then the physics body.
 */
#include "tasks/earthworks/fracture_chunk.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

void FractureChunk::on_trigger_enter(gw::Collider& other) {
  if (loose_ || breakerTag.empty() || !other.object().compare_tag(breakerTag)) return;
  if (!object().parent()) return;  // not part of a rock
  // Set before the chunk is changed, so any later contact ends at the first test.
  loose_ = true;
  object().set_parent(nullptr, true);
  // A body the chunk already has is kept instead of adding a second.
  if (!object().get_component<gw::Rigidbody>()) object().add_component<gw::Rigidbody>();
}

GW_COMPONENT(FractureChunk, [](gw::TypeBuilder<FractureChunk>& t) {
  t.field("breakerTag", &FractureChunk::breakerTag).hint("tag of the drill bit");
});
