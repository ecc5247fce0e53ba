/*
 * Detaches the object from its parent at start, then polls each frame until that parent is
 * destroyed and switches the children on.
 */
#include "platform/core/remains.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

void Remains::on_start() {
  SceneObject* parent = object().parent();
  if (!parent || watching_ || shown) return;
  of_ = Ref<SceneObject>(parent);
  watching_ = true;
  for (const auto& c : object().children()) c->set_active(false);
  object().set_parent(parent->parent(), true);
}

void Remains::on_frame() {
  // The reference reads empty once the parent is marked destroyed, even if still allocated.
  if (!watching_ || of_) return;
  watching_ = false;
  shown = true;
  for (const auto& c : object().children()) c->set_active(true);
}

GW_COMPONENT(Remains, [](TypeBuilder<Remains>& t) { t.field("shown", &Remains::shown).runtime(); });

}  // namespace gw
