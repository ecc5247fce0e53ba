// The promotion and ad-switch feeds: the input is read as a feed document, its counts and games
// are taken by each reader (the two promotion elements, the interstitial and the ad switch) as
// a fetch takes them, three times so the rotation moves on, and a frame runs the picture
// downloads and fetches that started. Nothing may crash; the rotations stay within their count.
//
// What an input started and that frame did not finish is stopped before the next input: a
// fetch started again for a feed of self-matches reads the bundled feed (not the input) frame
// after frame, and the chains that piled up from one input to the next held ever more memory,
// so libFuzzer took each input for a leak and ran a full leak check after it (most of the
// target's time). Each input now starts from the same readers, and a finding replays alone.
//
// The readers run on the assets with tiny promotion pictures (fuzz_support.hpp).
#include <cstdint>

#include "fuzz_support.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/xml/xml_document.hpp"
#include "promo/cross_promo.hpp"
#include "promo/orvex_server_ads.hpp"
#include "promo/promo_banner.hpp"
#include "promo/promo_icon.hpp"

namespace {

gw::Engine* g_engine = nullptr;
std::vector<FeedReader*> g_readers;

// The promotion elements as the menus hold them, the interstitial from the game's own prefab,
// and the ad switch.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "children": [
    {"name": "PromoBanner", "components": [{"type": "Image"}, {"type": "PromoBanner", "bannerText": "Title", "promoImage": "Picture"}],
     "children": [{"name": "Title", "components": [{"type": "Text"}]}, {"name": "Picture", "components": [{"type": "Image"}]}]},
    {"name": "PromoIcon", "components": [{"type": "Image"}, {"type": "PromoIcon", "gameName": "Title", "promoImage": "Picture"}],
     "children": [{"name": "Title", "components": [{"type": "Text"}]}, {"name": "Picture", "components": [{"type": "Image"}]}]}]},
  {"prefab": "cross_promo"},
  {"name": "AdSwitch", "components": [{"type": "OrvexServerAds"}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gw::fuzz::quiet_log();
  gw::AppIdentity id;
  id.title = "career";
  id.app_id = "com.groundworks.excavator";  // an entry may link to this very game
  gw::App::set_identity(id);
  static gw::Engine engine;
  g_engine = &engine;
  engine.set_assets_dir(gw::fuzz::assets_with_tiny_pictures());
  if (!engine.load_scene_json(kScene, "MainMenu")) gw::fuzz::broken("the readers' scene did not load");
  for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60.0);  // their own first fetch, of the bundled feeds
  g_readers = engine.find_components<FeedReader>(true);
  if (g_readers.size() != 4) gw::fuzz::broken("the scene does not hold the four readers");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = gw::fuzz::text_of(data, size);
  CrossPromo::pickGame = PromoBanner::pickGame = PromoIcon::pickGame = OrvexServerAds::pickGame = 0;
  gw::XmlDocument doc;
  if (!doc.parse(text, "fuzz")) return 0;
  for (int fetch = 0; fetch < 3; ++fetch) {
    for (FeedReader* r : g_readers) {
      r->countAds = 3;
      if (!r->ProcessGamesCount(doc.select("games/count"))) continue;
      r->ProcessGames(doc.select("games/game"));
      if (r->countAds >= 1 && (CrossPromo::pickGame > r->countAds || PromoBanner::pickGame > r->countAds))
        gw::fuzz::broken("a rotation went past its count");
    }
  }
  g_engine->frame(1.0 / 60.0);
  for (FeedReader* r : g_readers) r->stop_sequences();
  return 0;
}
