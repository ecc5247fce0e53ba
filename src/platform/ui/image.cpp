/*
 * Lists the picture element's fields under the names a scene file uses, with the hints the
 * inspector shows as tooltips. No drawing happens here; a field left out of the list would not get
 * a row in the inspector.
 */
#include "platform/ui/image.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Image, [](TypeBuilder<gw::Image>& t) {
  t.field("color", &Image::color);
  t.field("alpha", &Image::alpha);
  t.field("sprite", &Image::sprite);
  t.field("fill_amount", &Image::fill_amount).hint("0..1");
  t.field("raycast_target", &Image::raycast_target);
  t.field("corner_radius", &Image::corner_radius).hint("px at 1280x720");
  t.field("outline_width", &Image::outline_width).hint("px at 1280x720");
  t.field("outline_color", &Image::outline_color);
  t.field("shadow", &Image::shadow).hint("px at 1280x720");
  t.field("shine", &Image::shine).hint("0..1");
  t.field("tiled", &Image::tiled);
  t.field("preserve_aspect", &Image::preserve_aspect);
  t.field("cover", &Image::cover);
});

}  // namespace gw
