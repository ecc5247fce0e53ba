/*
 * Decides from a feed whether ads are enabled for the running app, and keeps one such component
 * across scene loads. Instance() or the first on_create claims _instance, and on_start then starts
 * the fetch. The shared reader sets countAds and passes the game elements to ProcessGames, which
 * leaves its answer in adsEnabling.
 */
#include "promo/orvex_server_ads.hpp"

#include <cstdio>
#include <optional>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"

gw::Ref<OrvexServerAds> OrvexServerAds::_instance;
double OrvexServerAds::pickGame = 0;

OrvexServerAds* OrvexServerAds::Instance() {
  if (!_instance && gw::Engine::exists()) {
    if (OrvexServerAds* found = gw::Engine::current().find_component<OrvexServerAds>()) {
      _instance = gw::Ref<OrvexServerAds>(found);
      gw::Engine::current().keep_across_loads(found->object());
    }
  }
  return _instance.get();
}

void OrvexServerAds::on_create() {
  adsEnabling = true;
  // Instance() may have claimed this very component already; it is then neither claimed again nor
  // destroyed.
  if (!_instance) {
    _instance = gw::Ref<OrvexServerAds>(this);
    gw::Engine::current().keep_across_loads(object());
  } else if (_instance.get() != this) {
    gw::Engine::current().destroy(object());
  }
}

void OrvexServerAds::on_start() {
  // A duplicate must not fetch: pickGame is static, so its pass would advance the kept instance's
  // counter.
  if (_instance.get() == this) start_sequence(fetchFeed());
}

bool OrvexServerAds::ProcessGames(const std::vector<gw::XmlElement>& nodes) {
  for (const gw::XmlElement& game : nodes) {
    // The counter moves before the id test: from 0 with countAds 3, ids 1, 2, 3 all match, while
    // ids 2, 1, 3 match only at 3.
    if (pickGame < countAds) pickGame += 1;  // no wrap: it stays at the count
    char line[48];
    std::snprintf(line, sizeof line, "id : %.0f", pickGame);
    gw::log::write(line);
    const std::optional<int> game_id = read_id(game);
    if (!game_id) {
      stopped_at("a game element without a whole-number id from -32768 to 32767");
      return false;
    }
    if (*game_id != pickGame) continue;
    if (!read_child(game, *game_id, "bundleId", promoText)) return false;
    if (names_this_app(promoText)) {
      gw::log::write("Bundle Identifier matched");
      if (!read_child(game, *game_id, "adsEnabled", adsValue)) return false;
      adsEnabling = adsValue != "false";  // exactly "false"; "False" or " false " leave ads on
      // Stopping here keeps the answer: a later matching entry for another app would set
      // adsEnabling back to true.
      break;
    }
    gw::log::write("finding next game id");
    gw::log::write("game not found so enablind default ads true");
    adsEnabling = true;
  }
  return true;
}

GW_COMPONENT(OrvexServerAds, [](gw::TypeBuilder<OrvexServerAds>& t) {
  t.field("adsEnabling", &OrvexServerAds::adsEnabling).runtime();
  t.field("id", &OrvexServerAds::id);
  t.field("promoText", &OrvexServerAds::promoText).runtime();
  t.field("adsValue", &OrvexServerAds::adsValue).runtime();
  t.field("crossPromoXMLUrlIOS", &OrvexServerAds::crossPromoXMLUrlIOS);
  t.field("crossPromoXMLUrlWeb", &OrvexServerAds::crossPromoXMLUrlWeb);
  t.field("crossPromoXMLUrlAndroid", &OrvexServerAds::crossPromoXMLUrlAndroid);
  t.field("countAds", &OrvexServerAds::countAds);
});
