#include "tasks/earthworks/fracture_chunk.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/earthworks/named_parts.hpp"

void FractureChunk::on_trigger_enter(gw::Collider& other) {
  if (loose_ || breakerTag.empty() || !other.object().compare_tag(breakerTag)) return;
  if (!object().parent()) return;  // not part of a rock
  loose_ = true;
  object().set_parent(nullptr, true);
  NamedParts::add_rigid_body(object());  // null, with a log line, until the physics layer has bodies
}

GW_COMPONENT(FractureChunk, [](gw::TypeBuilder<FractureChunk>& t) {
  t.field("breakerTag", &FractureChunk::breakerTag).hint("tag of the drill bit");
});
