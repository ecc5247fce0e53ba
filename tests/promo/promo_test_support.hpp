#pragma once
// A fixture for the feed readers: the career title's identity with its feed hosts pointed at a
// test server on 127.0.0.1, a real HTTP client with short timeouts, the rotation counters back
// at the start of a run, the log captured, and helpers that write feeds and scenes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_client.hpp"
#include "platform/net/http_request.hpp"
#include "platform/picture/picture_registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/net/net_test_support.hpp"
#include "platform/net/test_http_server.hpp"
#include "promo/cross_promo.hpp"
#include "promo/orvex_server_ads.hpp"
#include "promo/promo_banner.hpp"
#include "promo/promo_icon.hpp"

namespace gw::test {

constexpr const char* kThisApp = "com.groundworks.excavator";

class PromoFixture : public ::testing::Test {
public:
  struct FeedGame {
    std::string id;  // as written in the feed
    std::string title;
    std::string app;  // the application the entry links to
  };

protected:
  void SetUp() override {
    AppIdentity id;
    id.title = "career";
    id.app_id = kThisApp;
    id.product_name = "Groundworks: Excavator Career";
    id.settings = {{"promo_feed_host", server.host()}, {"ad_switch_feed_host", server.host()}};
    App::set_identity(id);
    start_of_run();
    engine.add_system(&http);
    ::setenv("GW_URL_OPENER", "true", 1);  // "opened ..." is logged; no browser starts
  }
  void TearDown() override {
    engine.remove_system(&http);
    ::unsetenv("GW_URL_OPENER");
    App::set_identity({});
    PictureRegistry::clear();
    FileFeeds::forget_all();
  }

  // The class-wide state as a new run of the game has it.
  static void start_of_run() {
    CrossPromo::pickGame = 0;
    PromoBanner::pickGame = 0;
    PromoIcon::pickGame = 0;
    OrvexServerAds::pickGame = 0;
    OrvexServerAds::_instance.reset();
  }

  static std::string bundled_png() {
    std::ifstream in(std::string(GW_ASSETS_DIR) + "/feeds/pictures/road_paver.png", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string picture_url(const std::string& app) const { return server.url("/pic/" + app + ".png"); }
  static std::string store_link(const std::string& app) { return "https://store.example/details?id=" + app; }

  // A promotion feed; `count` is the count element's id attribute, none when empty.
  std::string promo_feed(const std::vector<FeedGame>& games, const std::string& count) const {
    std::string x = "<games>\n";
    if (!count.empty()) x += "  <count id=\"" + count + "\"/>\n";
    for (const FeedGame& g : games)
      x += "  <game id=\"" + g.id + "\"><promoText>" + g.title + "</promoText><thumbURL>" + picture_url(g.app) +
           "</thumbURL><Link>" + store_link(g.app) + "</Link></game>\n";
    return x + "</games>\n";
  }
  // Serves the feed at the promotion feed's default path, with a picture for every game.
  void serve_promo_feed(const std::vector<FeedGame>& games, const std::string& count) {
    server.route("/Int_Kivo_Google.xml", Route::answer(promo_feed(games, count)));
    for (const FeedGame& g : games) server.route("/pic/" + g.app + ".png", Route::answer(bundled_png()));
  }
  int feed_hits() const { return server.hits("/Int_Kivo_Google.xml"); }

  // A scene holding one promotion element of `type` (PromoBanner or PromoIcon) and its title
  // and picture, or, for "Both", one of each.
  bool load_elements(const std::string& type) {
    auto element = [](const std::string& t) {
      const std::string text_field = t == "PromoBanner" ? "bannerText" : "gameName";
      return R"({"name": ")" + t + R"(", "components": [{"type": "Image"}, {"type": ")" + t + R"(", ")" + text_field +
             R"(": "Title", "promoImage": "Picture"}],
                 "children": [{"name": "Title", "components": [{"type": "Text"}]},
                              {"name": "Picture", "components": [{"type": "Image"}]}]})";
    };
    std::string children = type == "Both" ? element("PromoBanner") + "," + element("PromoIcon") : element(type);
    return engine.load_scene_json(R"({"objects": [{"name": "Canvas", "children": [)" + children + "]}]}", "MainMenu");
  }
  // What the element of that type shows: its title once visible, "" while invisible.
  std::string shown(const std::string& type) {
    SceneObject* o = engine.find_path("/Canvas/" + type);
    if (!o || o->get_component<Image>()->alpha != 1.0f) return "";
    return o->find_child("Title")->get_component<Text>()->text;
  }
  // Enters the element's scene and waits until it shows a game; "" if it never does.
  std::string enter_and_wait(const std::string& type) {
    if (!load_elements(type)) return "(scene did not load)";
    run_until(
        engine, [&] { return !shown(type).empty(); }, 3.0);
    return shown(type);
  }

  // The log lines that begin with `prefix`.
  std::vector<std::string> lines_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  TestHttpServer server;
  Engine engine;
  HttpClient http{quick_limits()};
  log::Capture log;
};

using FeedGame = PromoFixture::FeedGame;

}  // namespace gw::test
