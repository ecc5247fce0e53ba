// The feeds bundled with the game, read from disk with no network at all: each title promotes
// the maker's other games in turn, never itself, and its ad switch finds its own entry.
#include <gtest/gtest.h>

#include "app/title.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_client.hpp"
#include "platform/net/http_request.hpp"
#include "platform/net/net_test_support.hpp"
#include "platform/picture/picture_registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "promo/cross_promo.hpp"
#include "promo/orvex_server_ads.hpp"
#include "promo/promo_banner.hpp"

namespace {

class BundledFeed : public ::testing::Test {
protected:
  // Call this before loading a scene. The pickGame counters and the ad switch's instance are
  // static and outlive a scene, so without the reset one title would continue from where the
  // previous one stopped. A failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void use_title(const std::string& id) {
    auto t = Title::load(GW_ASSETS_DIR, id);
    ASSERT_TRUE(t);
    gw::App::set_identity(t->identity);
    PromoBanner::pickGame = 0;
    CrossPromo::pickGame = 0;
    OrvexServerAds::pickGame = 0;
    OrvexServerAds::_instance.reset();
  }
  // The identity, the file feeds and the pictures are shared by the whole process, so they are
  // emptied here to keep one test from affecting the next.
  void TearDown() override {
    gw::App::set_identity({});
    gw::FileFeeds::forget_all();
    gw::PictureRegistry::clear();
  }
  // Loads a fresh banner scene and returns the title it comes to show. The scene is replaced on
  // each call but PromoBanner::pickGame is not reset, so successive calls walk through the feed.
  std::string banner_shows() {
    if (!engine.load_scene_json(R"({"objects": [{"name": "Banner", "components": [{"type": "Image"},
        {"type": "PromoBanner", "bannerText": "Title", "promoImage": "Picture"}], "children": [
        {"name": "Title", "components": [{"type": "Text"}]}, {"name": "Picture", "components": [{"type": "Image"}]}]}]})"))
      return "(no scene)";
    gw::SceneObject* banner = engine.find_path("/Banner");
    // An alpha of 1 is the sign that the banner is up; until then the result is empty, whatever
    // the text holds.
    auto shown = [banner]() -> std::string {
      if (banner->get_component<gw::Image>()->alpha != 1.0f) return "";
      return banner->find_child("Title")->get_component<gw::Text>()->text;
    };
    // The result is not checked: if nothing shows within the limit, shown() returns an empty
    // string, which then stands out in the caller's list.
    gw::test::run_until(
        engine, [&] { return !shown().empty(); }, 2.0);
    return shown();
  }

  gw::Engine engine;
  gw::log::Capture log;
};

}  // namespace

TEST_F(BundledFeed, EachTitlePromotesTheOthersInTurnAndNeverItself) {
  ASSERT_EQ(gw::HttpClient::current(), nullptr) << "no network client: the files alone";
  struct Case {
    const char* title;
    std::vector<std::string> shown;
  };
  // Each title has five others to promote, so the sixth load shows the wrap back to "Road Paver".
  // The lists differ where a title leaves itself out: career shows Pipeline third, and pipeline
  // shows Excavator Career fourth.
  const Case cases[] = {
      {"career",
       {"Road Paver", "Harbour Crane", "Groundworks: Pipeline", "Tunnel Borer", "Quarry Dumper", "Road Paver"}},
      {"pipeline",
       {"Road Paver", "Harbour Crane", "Tunnel Borer", "Groundworks: Excavator Career", "Quarry Dumper", "Road Paver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_NO_FATAL_FAILURE(use_title(c.title));
    log.clear();
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) shown.push_back(banner_shows());
    EXPECT_EQ(shown, c.shown);
    // Six loads pass the title's own entry once, between two of the promoted games, so the match
    // is logged a single time.
    EXPECT_EQ(log.count("velka icon name matched"), 1);
    EXPECT_EQ(engine.find_path("/Banner/Picture")->get_component<gw::Image>()->sprite,
              "promo:file:feeds/pictures/road_paver.png");
  }
}

TEST_F(BundledFeed, TheInterstitialAndTheAdSwitchWorkFromTheFiles) {
  ASSERT_NO_FATAL_FAILURE(use_title("career"));
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"prefab": "cross_promo"},
      {"name": "AdSwitch", "components": [{"type": "OrvexServerAds"}]}]})"));
  CrossPromo* promo = engine.find_component<CrossPromo>();
  // The picture and the ad switch's feed arrive independently, so each has its own wait. www is
  // null until a download has been started, hence the check before done().
  ASSERT_TRUE(gw::test::run_until(
      engine, [&] { return promo->www && promo->www->done(); }, 2.0));
  ASSERT_TRUE(gw::test::run_until(
      engine, [&] { return log.contains("Bundle Identifier matched"); }, 2.0));
  promo->showVelkaAds();
  EXPECT_EQ(promo->object().get_component<gw::Image>()->alpha, 1.0f);
  EXPECT_TRUE(gw::PictureRegistry::find("promo:file:feeds/pictures/road_paver.png"));
  EXPECT_TRUE(OrvexServerAds::Instance()->adsEnabling);
  // After a match, promoText holds the bundle id of the entry found, not a display text.
  EXPECT_EQ(OrvexServerAds::Instance()->promoText, "com.groundworks.excavator");
}
