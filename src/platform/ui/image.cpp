#include "platform/ui/image.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Image, [](TypeBuilder<gw::Image>& t) {
  t.field("color", &Image::color);
  t.field("alpha", &Image::alpha);
  t.field("sprite", &Image::sprite);
  t.field("fill_amount", &Image::fill_amount).hint("0..1");
});

}  // namespace gw
