#include "platform/render/minimap.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Minimap, [](TypeBuilder<Minimap>& t) {
  t.field("target", &Minimap::target).optional();
  t.field("view_size", &Minimap::view_size).hint("metres");
});

}  // namespace gw
