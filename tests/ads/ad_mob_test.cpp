// The AdMob wrapper: test units in development builds, shows that wait for their loads, and
// the handlers' log lines (the rewarded video's piling up with every request).
#include "ads/ad_mob.hpp"
#include "ads_fixture.hpp"

namespace {

using gw::adnet::AdNetworks;
using gw::adnet::AdPosition;
using gw::adnet::AdSize;

// Gives each test a new AdMob wrapper in a nearly empty scene. Holding it by shared pointer lets a
// test drop the wrapper while a load is still under way.
class AdMobTest : public gw::test::AdsFixture {
protected:
  void SetUp() override {
    AdsFixture::SetUp();
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "Scene"}]})"));
    admob = std::make_shared<AdMob>();
    // A different name for each format, so a request that picks the wrong format's unit is caught.
    admob->testUnits = {"test-banner", "test-native-express", "test-interstitial", "test-rewarded"};
  }
  // Changes the development flag and keeps the rest of the identity. Tests that do not call it run
  // as a development build, which is why a request for "unit" further down shows
  // test-interstitial.
  void set_development(bool on) {
    gw::AppIdentity id = gw::App::identity();
    id.development_build = on;
    gw::App::set_identity(id);
  }
  std::shared_ptr<AdMob> admob;
};

// Runs the same requests twice on one wrapper, first as a development build and then as a release,
// so each request must leave its format ready to be asked for again.
TEST_F(AdMobTest, EveryRequestUsesTheFormatsTestUnitInADevelopmentBuildOnly) {
  struct Case {
    const char* request;
    std::function<std::string()> unit;  // makes the request with "live-unit", returns the unit used
    const char* test_unit;
  };
  const std::vector<Case> cases = {
      {"banner",
       [&] {
         admob->RequestBanner("live-unit", AdSize::SmartBanner(), AdPosition::Top);
         return admob->bannerView->unit_id();
       },
       "test-banner"},
      {"native express",
       [&] {
         admob->RequestNativeExpressAdView("live-unit", AdPosition::Bottom);
         return admob->nativeExpressAdView->unit_id();
       },
       "test-native-express"},
      {"interstitial",
       [&] {
         admob->RequestInterstitial("live-unit");
         return admob->interstitial->unit_id();
       },
       "test-interstitial"},
      {"house interstitial",
       [&] {
         admob->RequestHouseInterstitial("live-unit");
         return admob->houseInterstitial->unit_id();
       },
       "test-interstitial"},
      {"rewarded video",
       [&] {
         admob->RequestRewardBasedVideo("live-unit");
         // Taken before the video is played and closed, so the returned name is the one this
         // request used.
         const std::string u = admob->rewardBasedVideo->unit_id();
         run(0.6);  // watched to the end, so the next request loads again
         admob->rewardBasedVideo->Show();
         run(2.1);
         // Closing the finished video ends the showing, and the frame after it lets the close be
         // handled before the next request.
         for (auto* s : full_screens()) s->Close();
         frame();
         return u;
       },
       "test-rewarded"},
  };
  for (bool development : {true, false}) {
    set_development(development);
    for (const Case& c : cases) EXPECT_EQ(c.unit(), development ? c.test_unit : "live-unit") << c.request;
  }
}

TEST_F(AdMobTest, AnInterstitialShownBeforeItHasLoadedShowsNothing) {
  admob->RequestInterstitial("unit");
  EXPECT_FALSE(admob->ShowInterstitial());
  EXPECT_FALSE(admob->ShowHouseInterstitial()) << "never requested";
  // Time enough for the load to finish. The screen must still be empty, because the refused call
  // above is not made up for later.
  run(0.6);
  EXPECT_TRUE(full_screens().empty());
  EXPECT_TRUE(admob->ShowInterstitial());
  EXPECT_FALSE(admob->ShowInterstitial()) << "one showing per load";
  ASSERT_EQ(full_screens("AdMob").size(), 1u);
  EXPECT_EQ(full_screens("AdMob")[0]->look().detail, "test-interstitial");
}

// Counts log lines to show that each request adds another set of handlers to the same video, so
// one event is logged as many times as there have been requests.
TEST_F(AdMobTest, RewardedVideoHandlersPileUpWithEveryRequest) {
  AdNetworks::get().mode("admob.rewarded").reward_amount = 2.5;
  AdNetworks::get().mode("admob.rewarded").reward_type = "gems";
  admob->RequestRewardBasedVideo("unit");
  // Asked for again before the first load is done: the two Loaded lines below are one load heard
  // by two handlers, not two loads.
  admob->RequestRewardBasedVideo("unit");
  run(0.6);
  EXPECT_EQ(log.count("HandleRewardBasedVideoLoaded event received"), 2);
  ASSERT_TRUE(admob->rewardBasedVideo->IsLoaded());
  admob->rewardBasedVideo->Show();
  frame();
  EXPECT_EQ(log.count("HandleRewardBasedVideoOpened event received"), 2);
  EXPECT_EQ(log.count("HandleRewardBasedVideoStarted event received"), 2);
  EXPECT_EQ(log.count("HandleRewardBasedVideoRewarded event received for 2.5 gems"), 0) << "still playing";
  // Long enough for the video to play to its end, which is when the reward is given.
  run(2.1);
  EXPECT_EQ(log.count("HandleRewardBasedVideoRewarded event received for 2.5 gems"), 2);
  full_screens("AdMob")[0]->Close();
  frame();
  EXPECT_EQ(log.count("HandleRewardBasedVideoClosed event received"), 2);
  admob->RequestRewardBasedVideo("unit");
  // Set after the request on purpose: the load under way keeps the outcome it started with, so it
  // still succeeds.
  AdNetworks::get().mode("admob.rewarded").fail_message = "No fill";
  run(0.6);
  EXPECT_EQ(log.count("HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 0)
      << "that load was made before the network started failing";
  // The first load was heard by two handlers and this one by three, which makes five lines.
  EXPECT_EQ(log.count("HandleRewardBasedVideoLoaded event received"), 2 + 3) << "three requests, three handlers";
}

TEST_F(AdMobTest, ARewardedVideoThatFailsLogsTheNetworksMessageOncePerRequest) {
  AdNetworks::get().mode("admob.rewarded").fail_message = "Network error";
  admob->RequestRewardBasedVideo("unit");
  run(0.6);
  admob->RequestRewardBasedVideo("unit");
  run(0.6);
  // The first failure meets one handler and the second meets two, so three lines in all.
  EXPECT_EQ(log.count("HandleRewardBasedVideoFailedToLoad event received with message: Network error"), 1 + 2);
}

// Takes one banner through a failed load, a good load, a click, and then hiding and showing.
TEST_F(AdMobTest, BannerEventsAreLoggedAndAFailedLoadSaysSo) {
  AdNetworks::get().mode("admob.banner").fail_message = "No fill";
  admob->RequestBanner("unit", AdSize::Banner(), AdPosition::Bottom);
  run(0.6);
  EXPECT_TRUE(log.contains("Interstitial Failed to load: No fill"));
  EXPECT_FALSE(admob->bannerView->IsShowing());
  // An empty message makes loads succeed again, so the second request brings a banner.
  AdNetworks::get().mode("admob.banner").fail_message.clear();
  admob->RequestBanner("unit", AdSize::Banner(), AdPosition::Bottom);
  run(0.6);
  EXPECT_TRUE(log.contains("OnAdLoaded event received."));
  ASSERT_TRUE(admob->bannerView->IsShowing());
  // The whole log is compared next, so it must hold the click's lines alone, in order.
  log.clear();
  admob->bannerView->screen()->Click();
  frame();
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"HandleAdOpened event received", "HandleAdLeftApplication event received",
                                      "HandleAdClosed event received"}));
  admob->HideAdmobBanner();
  EXPECT_FALSE(admob->bannerView->IsShowing());
  admob->ShowAdmobBanner();
  EXPECT_TRUE(admob->bannerView->IsShowing());
}

// Separates loaded from showing: with hideNative set the view arrives and reports itself loaded
// but stays hidden until ShowAdmobNative.
TEST_F(AdMobTest, ANativeExpressViewIsHiddenOnArrivalWhenAskedTo) {
  admob->hideNative = true;
  admob->RequestNativeExpressAdView("unit", AdPosition::Center);
  // The request names no size, so these figures come from the wrapper, and they hold before the
  // load is done.
  EXPECT_EQ(admob->nativeExpressAdView->size().width, 360);
  EXPECT_EQ(admob->nativeExpressAdView->size().height, 320);
  run(0.6);
  EXPECT_TRUE(log.contains("OnAdLoaded event received."));
  EXPECT_TRUE(admob->nativeExpressAdView->IsLoaded());
  EXPECT_FALSE(admob->nativeExpressAdView->IsShowing());
  admob->ShowAdmobNative();
  EXPECT_TRUE(admob->nativeExpressAdView->IsShowing());
}

TEST_F(AdMobTest, EventsAfterTheWrapperIsGoneReachNobody) {
  admob->RequestRewardBasedVideo("unit");
  // Dropped between the request and the arrival. In the 0.6 s that follow the load would normally
  // be logged, so a count of 0 shows that no handler outlives the wrapper.
  admob.reset();
  run(0.6);
  EXPECT_EQ(log.count("HandleRewardBasedVideoLoaded event received"), 0);
}

}  // namespace
