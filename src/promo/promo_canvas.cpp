#include "promo/promo_canvas.hpp"

#include "platform/core/type_info.hpp"

GW_COMPONENT(PromoCanvas, [](gw::TypeBuilder<PromoCanvas>& t) {
  t.field("sortingOrder", &PromoCanvas::sortingOrder).hint("higher is drawn on top");
});
