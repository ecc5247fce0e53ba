/*
 * Counts each call in asks and only those made with both flags set in shows; registration makes
 * the flags and the method reachable by name.
 */
#include "promo_probe.hpp"

#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"

void PromoProbe::showVelkaAds() {
  ++asks;
  if (!network) return;
  if (!pictureReady) {
    gw::log::write("no ads available");
    return;
  }
  ++shows;
}

GW_COMPONENT(PromoProbe, [](gw::TypeBuilder<PromoProbe>& t) {
  t.field("network", &PromoProbe::network);
  t.field("pictureReady", &PromoProbe::pictureReady);
  t.method("showVelkaAds", &PromoProbe::showVelkaAds);
});
