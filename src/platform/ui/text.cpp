#include "platform/ui/text.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Text, [](TypeBuilder<gw::Text>& t) {
  t.field("text", &Text::text);
  t.field("color", &Text::color);
  t.field("size", &Text::size).hint("px at 1280x720");
});

}  // namespace gw
