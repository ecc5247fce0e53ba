/*
 * Registers the icon's colour and size as named fields, the size in metres.
 */
#include "platform/render/minimap_icon.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(MinimapIcon, [](TypeBuilder<MinimapIcon>& t) {
  t.field("color", &MinimapIcon::color);
  t.field("size", &MinimapIcon::size).hint("metres");
});

}  // namespace gw
