/*
 * Lists the text element's fields under their scene file names, with hints for the accepted
 * alignments; wrapping and drawing are done elsewhere.
 */
#include "platform/ui/text.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Text, [](TypeBuilder<gw::Text>& t) {
  t.field("text", &Text::text);
  t.field("color", &Text::color);
  t.field("size", &Text::size).hint("px at 1280x720");
  t.field("bold", &Text::bold);
  t.field("align", &Text::align).hint("left, center or right");
  t.field("valign", &Text::valign).hint("top, middle or bottom");
  t.field("wrap", &Text::wrap);
  t.field("shadow", &Text::shadow);
});

}  // namespace gw
