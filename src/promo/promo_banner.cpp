/*
 * Registers the banner with the scene system and holds the pick counter shared by all banners; the
 * fetching, picking and showing are inherited.
 */
#include "promo/promo_banner.hpp"

#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

// Starting at 0 makes the first fetch step to 1, so the run opens with the entry whose id is 1.
double PromoBanner::pickGame = 0;

GW_COMPONENT(PromoBanner, [](gw::TypeBuilder<PromoBanner>& t) {
  t.field("id", &PromoBanner::id);
  t.field("promoText", &PromoBanner::promoText).runtime();
  t.field("thumbURL", &PromoBanner::thumbURL).runtime();
  t.field("link", &PromoBanner::link).runtime();
  t.field("bannerText", &PromoBanner::bannerText).optional();
  t.field("crossPromoXMLUrlIOS", &PromoBanner::crossPromoXMLUrlIOS);
  t.field("crossPromoXMLUrlWeb", &PromoBanner::crossPromoXMLUrlWeb);
  t.field("crossPromoXMLUrlAndroid", &PromoBanner::crossPromoXMLUrlAndroid);
  t.field("promoImage", &PromoBanner::promoImage).optional();
  t.field("countAds", &PromoBanner::countAds);
  t.method("goPromoGame", &PromoBanner::goPromoGame);
});
