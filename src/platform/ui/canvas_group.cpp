/*
 * Puts the group's settings in the field table under their scene file names; nothing is computed
 * here.
 */
#include "platform/ui/canvas_group.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(CanvasGroup, [](TypeBuilder<CanvasGroup>& t) {
  t.field("alpha", &CanvasGroup::alpha).hint("0..1, multiplies the branch");
  t.field("interactable", &CanvasGroup::interactable);
  t.field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
});

}  // namespace gw
