// The banner watcher re-adds the banner network's banners when the window turns between
// portrait and landscape, and only then.
#include "ads/start_app_banner_plugin.hpp"
#include "ads_fixture.hpp"
#include "platform/adnet/start_app.hpp"

namespace {

using gw::adnet::ScreenOrientation;
using gw::adnet::StartApp;

// Tests set window_, and any banners, before start_scene, because the frame run there already
// takes the first orientation. A later change of window_ followed by a frame is then a turn.
class BannerWatcherTest : public gw::test::AdsFixture {
protected:
  // Returns null when the scene does not load, so callers assert on the result before reading it.
  StartAppBannerPlugin* start_scene() {
    if (!engine.load_scene_json(
            R"({"objects": [{"name": "Watcher", "components": [{"type": "StartAppBannerPlugin"}]}]})"))
      return nullptr;
    // The watcher needs a frame to read the window's shape; the tests read currentOrientation
    // right after this.
    frame();
    return engine.find_component<StartAppBannerPlugin>();
  }
};

TEST_F(BannerWatcherTest, ATurnReAddsEachShownBannerOnceForTheNewShape) {
  window_ = {720, 1280};
  // This add counts too: one from here and one from the turn make the 2 expected below.
  StartApp::AddBanner(StartApp::BannerType::Standard, StartApp::BannerPosition::Bottom);
  StartAppBannerPlugin* w = start_scene();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->currentOrientation, "Portrait");
  run(0.6);
  ASSERT_TRUE(StartApp::banner_screen(StartApp::BannerPosition::Bottom));
  EXPECT_NE(StartApp::banner_screen(StartApp::BannerPosition::Bottom)->look().detail.find("Portrait"),
            std::string::npos);

  // Swapping the sides turns portrait into landscape, and a single frame is enough for the watcher
  // to remove the old banner and add the new one.
  window_ = {1280, 720};
  frame();
  EXPECT_EQ(w->currentOrientation, "Landscape");
  EXPECT_EQ(StartApp::banners_removed(), 1);
  EXPECT_EQ(StartApp::banners_added(), 2);
  EXPECT_TRUE(StartApp::IsBannerExist(StartApp::BannerPosition::Bottom));
  EXPECT_FALSE(StartApp::IsBannerExist(StartApp::BannerPosition::Top)) << "only the edges that had one";
  run(1);
  EXPECT_EQ(StartApp::banners_added(), 2) << "no reload while it stays landscape";
  ASSERT_TRUE(StartApp::banner_screen(StartApp::BannerPosition::Bottom));
  // The banner went in as Standard, but the one put back by the turn is Automatic; its edge is
  // kept, its type is not.
  EXPECT_NE(
      StartApp::banner_screen(StartApp::BannerPosition::Bottom)->look().detail.find("automatic bottom for Landscape"),
      std::string::npos);
  EXPECT_EQ(screens("StartApp", "banner").size(), 1u) << "the old strip went";
}

TEST_F(BannerWatcherTest, ADeviceThatStartedLandscapeRightNeverTurns) {
  // Set before the scene loads, so that the watcher's first frame already finds this device
  // orientation.
  ScreenOrientation::set_device_source([] { return ScreenOrientation::Device::LandscapeRight; });
  StartApp::AddBanner(StartApp::BannerType::Automatic, StartApp::BannerPosition::Top);
  StartAppBannerPlugin* w = start_scene();
  ASSERT_TRUE(w);
  // Portrait, landscape and portrait again would be turns on another device; here the only add
  // counted is the test's own.
  for (glm::ivec2 size : {glm::ivec2{720, 1280}, glm::ivec2{1280, 720}, glm::ivec2{720, 1280}}) {
    window_ = size;
    run(0.2);
    EXPECT_EQ(w->currentOrientation, "Unknown");
  }
  EXPECT_EQ(StartApp::banners_added(), 1);
  EXPECT_EQ(StartApp::banners_removed(), 0);
}

TEST_F(BannerWatcherTest, WithoutBannersATurnOnlyChangesTheOrientationSeen) {
  // No size is set first: the fixture's own window is landscape, so 600 by 900 is the first turn.
  StartAppBannerPlugin* w = start_scene();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->currentOrientation, "Landscape");
  window_ = {600, 900};
  frame();
  EXPECT_EQ(w->currentOrientation, "Portrait");
  window_ = {900, 600};
  frame();
  EXPECT_EQ(w->currentOrientation, "Landscape");
  EXPECT_EQ(StartApp::banners_added(), 0);
  EXPECT_EQ(StartApp::banners_removed(), 0);
}

}  // namespace

// The watcher rides with the ad service, which lasts the whole run: a window turned to portrait
// proportions and back re-adds the banner network's banner each time, laid out for the new shape.
TEST_F(BannerWatcherTest, TheAdServiceWatchesTheBannersForTheWholeRun) {
  window_ = {1280, 720};
  // Has to come before the load, which looks up the orvex_sdk prefab by name.
  engine.set_assets_dir(GW_ASSETS_DIR);  // the game's own prefab of the ad service
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"prefab": "orvex_sdk", "name": "OrvexSdk"}]})"));
  frame();
  ASSERT_TRUE(engine.find_component<StartAppBannerPlugin>(true)) << "the ad service's prefab carries the watcher";
  StartApp::AddBanner(StartApp::BannerType::Automatic, StartApp::BannerPosition::Bottom);
  run(0.6);
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "NextScene"}]})")) << "the service outlives the load";
  // The window starts as landscape, so portrait comes first to make both passes real turns. With
  // the test's own add that gives 1 + 2 = 3 added and 2 removed.
  for (const auto& [size, shape] :
       {std::pair{glm::ivec2{720, 1280}, "Portrait"}, std::pair{glm::ivec2{1280, 720}, "Landscape"}}) {
    // Emptied on each pass, so the "test ad shown" line found below comes from this turn's banner
    // and not from an earlier one.
    log.clear();
    window_ = size;
    run(0.6);
    ASSERT_TRUE(StartApp::banner_screen(StartApp::BannerPosition::Bottom)) << shape;
    EXPECT_NE(
        StartApp::banner_screen(StartApp::BannerPosition::Bottom)->look().detail.find(std::string("for ") + shape),
        std::string::npos)
        << shape;
    EXPECT_TRUE(log.contains("test ad shown: StartApp banner")) << shape;
  }
  EXPECT_EQ(StartApp::banners_removed(), 2);
  EXPECT_EQ(StartApp::banners_added(), 3);
}
