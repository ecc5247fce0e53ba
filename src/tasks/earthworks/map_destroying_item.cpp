#include "tasks/earthworks/map_destroying_item.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/minimap_icon.hpp"

namespace {
constexpr double kRemoveSeconds = 1.0;  // game time from the touch to the item's removal
}  // namespace

void MapDestroyingItem::on_trigger_enter(gw::Collider& other) {
  if (tag.empty() || !other.object().compare_tag(tag)) return;
  for (gw::MinimapIcon* icon : object().get_components<gw::MinimapIcon>()) {
    icon->set_enabled(false);  // off the map now, not at the end of the frame
    engine().destroy(*icon);
  }
  start_sequence(Remove());
}

gw::Sequence MapDestroyingItem::Remove() {
  co_await gw::wait_seconds(kRemoveSeconds);
  engine().destroy(object());
}

void MapDestroyingItem::check(gw::SceneCheck& out) const {
  if (tag.empty()) out.problem(*this, "tag is empty: nothing sets it off");
}

GW_COMPONENT(MapDestroyingItem, [](gw::TypeBuilder<MapDestroyingItem>& t) {
  t.field("tag", &MapDestroyingItem::tag).hint("tag of what sets it off");
});
