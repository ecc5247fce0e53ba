/*
 * Gives icons a pick counter separate from the banners' and registers the fields and tap operation
 * that scenes use; the working behaviour comes from the shared base.
 */
#include "promo/promo_icon.hpp"

#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

// Belongs to no single object, so a new scene's icons carry on from the last pick.
double PromoIcon::pickGame = 0;

GW_COMPONENT(PromoIcon, [](gw::TypeBuilder<PromoIcon>& t) {
  t.field("id", &PromoIcon::id);
  t.field("promoText", &PromoIcon::promoText).runtime();
  t.field("thumbURL", &PromoIcon::thumbURL).runtime();
  t.field("link", &PromoIcon::link).runtime();
  t.field("gameName", &PromoIcon::gameName).optional();
  t.field("crossPromoXMLUrlIOS", &PromoIcon::crossPromoXMLUrlIOS);
  t.field("crossPromoXMLUrlWeb", &PromoIcon::crossPromoXMLUrlWeb);
  t.field("crossPromoXMLUrlAndroid", &PromoIcon::crossPromoXMLUrlAndroid);
  t.field("promoImage", &PromoIcon::promoImage).optional();
  t.field("countAds", &PromoIcon::countAds);
  t.method("goPromoGame", &PromoIcon::goPromoGame);
});
