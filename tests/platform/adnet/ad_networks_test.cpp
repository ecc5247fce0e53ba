// The stand-in ad networks behave like the networks' test modes: loads take their configured
// time and may fail with a message, events come on a later frame, and what is shown is UI
// marked as a test ad that the player can close.
#include <memory>

#include "adnet_fixture.hpp"
#include "platform/adnet/app_lovin.hpp"
#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/corra_ads.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/adnet/start_app.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"
#include "../ui/ui_test_support.hpp"

namespace {

using gw::adnet::AdNetworks;
using gw::adnet::TestAdScreen;

// Drives the ad classes through their public calls and checks the events they raise, the ad
// screens that appear in the engine and when each happens. Loads finish and events arrive only as
// time passes, so the tests alternate calls with frame() or run(seconds) before looking at
// results. Settings in AdNetworks::get().mode(key) are changed before the load they are meant to
// affect. The screens found by screens() are then read by label_of, closed by press_close or
// measured by strip.
class AdNetworksTest : public gw::test::AdnetFixture {
protected:
  // Clicks the screen's Close button the way the UI would.
  bool press_close(TestAdScreen& s) {
    // A missing Close child and a button that ignores the click both come back as false, so a
    // caller can assert that an ad cannot be closed yet.
    gw::SceneObject* close = s.object().find_child("Close");
    return close && close->get_component<gw::Button>()->click();
  }
  std::string label_of(TestAdScreen& s) { return s.object().find_child("Label")->get_component<gw::Text>()->text; }
  // Where a banner's strip is drawn on a screen of `screen` units.
  gw::UiRect strip(TestAdScreen& s, glm::vec2 screen) {
    // The layout is built afresh for the size passed in, so one banner can be measured at several
    // screen sizes. Matching on the parent keeps the strips of other banners out of the result.
    for (const auto& e : gw::UiLayout::build(engine, screen))
      if (e.object->parent() == &s.object() && e.object->name() == "Strip") return e.rect;
    // Recorded as a failure without ending the test, so the caller still goes on to its comparison
    // with a default rect.
    ADD_FAILURE() << s.label() << " draws no strip";
    return {};
  }
};

TEST_F(AdNetworksTest, AnInterstitialLoadsInItsTimeThenShowsAClosableTestAd) {
  // One second splits the two waits below: 0.95 s is still short of the load, and 0.1 s more
  // passes it at 1.05 s.
  AdNetworks::get().mode("admob").load_seconds = 1.0;
  auto ad = gw::adnet::InterstitialAd::create("unit-1");
  std::vector<std::string> events;
  ad->OnAdLoaded += [&] { events.push_back("loaded"); };
  ad->OnAdOpening += [&] { events.push_back("opening"); };
  ad->OnAdClosed += [&] { events.push_back("closed"); };
  ad->LoadAd({});
  // Showing too early is neither an error nor a request kept for later: once loaded, the ad is
  // still unused and "loaded" is the only event.
  ad->Show();
  EXPECT_TRUE(screens().empty()) << "nothing to show before the load is done";
  run(0.95);
  EXPECT_FALSE(ad->IsLoaded());
  run(0.1);
  ASSERT_TRUE(ad->IsLoaded());
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});

  ad->Show();
  EXPECT_FALSE(ad->IsLoaded()) << "a shown interstitial is used up";
  EXPECT_TRUE(events.size() == 1) << "the opening event comes on a later frame, not inside Show";
  auto shown = screens("AdMob", "interstitial");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(label_of(*shown[0]), "TEST AD \u00b7 AdMob interstitial");
  EXPECT_TRUE(shown[0]->object().persistent()) << "stays up over a scene change";
  frame();
  EXPECT_EQ(events.back(), "opening");

  ad.reset();  // the game lets go of it (it asks for the next one at once)
  // The test's own pointer is already gone here, so the "closed" event can only arrive if
  // something else still owns the ad.
  ASSERT_TRUE(press_close(*shown[0]));
  frame();
  EXPECT_TRUE(screens().empty());
  EXPECT_EQ(events.back(), "closed") << "the screen kept the ad alive until it closed";
}

TEST_F(AdNetworksTest, EscapeClosesTheAdOnTopNotTheScreenUnderIt) {
  // A pause panel's Resume takes Escape; an interstitial over it takes it first, as a phone's
  // back button closes the ad, and only the next press reaches Resume.
  gw::UiSystem ui{engine};
  // The engine belongs to the fixture and outlives this local UI system, so the system is removed
  // again at the end of the test.
  engine.add_system(&ui);
  ASSERT_TRUE(engine.load_scene_json(gw::test::scene(nlohmann::json::array(
      {gw::test::canvas("Pause", nlohmann::json::array({gw::test::button("Resume", gw::test::at(500, 300, 200, 80),
                                                                         "tap", {{"hotkey", "Escape"}})}))}))));
  // Taken after the scene load, because the log object is part of that scene. It is a reference,
  // so later taps show up in it.
  const auto& taps = engine.find_path("/Log")->get_component<gw::test::TapLog>()->calls;
  AdNetworks::get().mode("admob").load_seconds = 0.1;
  auto ad = gw::adnet::InterstitialAd::create("unit-1");
  ad->LoadAd({});
  run(0.2);
  ad->Show();
  frame();
  ASSERT_EQ(screens("AdMob", "interstitial").size(), 1u);
  ui.hotkey("Escape");
  frame();
  // The extra second gives a late delivery of the first Escape time to reach Resume, which would
  // then show in the tap log.
  run(1.0);
  EXPECT_TRUE(screens().empty()) << "Escape closed the ad";
  EXPECT_TRUE(taps.empty()) << "and did not reach the panel under it";
  ui.hotkey("Escape");
  frame();
  // Two presses but one entry: the first went to the ad, the second to Resume.
  EXPECT_EQ(taps, std::vector<std::string>{"tap"});
  engine.remove_system(&ui);
}

TEST_F(AdNetworksTest, LoadsFailWithTheTestModesMessage) {
  struct Case {
    const char* key;
    std::function<void(std::string&)> load;  // starts a load, and reports a failure into the string
  };
  // Each lambda's own pointer ends when it returns, so the ads are held here until their delayed
  // failure has been reported. The rewarded video needs no entry, as it is a single shared
  // instance.
  std::vector<std::shared_ptr<void>> keep;
  const std::vector<Case> cases = {
      {"admob.interstitial",
       [&](std::string& out) {
         auto ad = gw::adnet::InterstitialAd::create("unit");
         ad->OnAdFailedToLoad += [&out](const std::string& m) { out = m; };
         ad->LoadAd({});
         keep.push_back(ad);
       }},
      {"admob.banner",
       [&](std::string& out) {
         auto v = gw::adnet::BannerView::create("unit", gw::adnet::AdSize::Banner(), gw::adnet::AdPosition::Bottom);
         v->OnAdFailedToLoad += [&out](const std::string& m) { out = m; };
         v->LoadAd({});
         keep.push_back(v);
       }},
      {"admob.rewarded",
       [&](std::string& out) {
         auto v = gw::adnet::RewardBasedVideoAd::Instance();
         v->OnAdFailedToLoad += [&out](const std::string& m) { out = m; };
         v->LoadAd({}, "unit");
       }},
  };
  for (const Case& c : cases) {
    AdNetworks::get().mode(c.key).fail_message = "No fill";
    std::string failure;
    c.load(failure);
    frame();
    // An empty string means nothing has been reported yet, since the handler overwrites it with
    // the message.
    EXPECT_EQ(failure, "") << c.key << ": never inside the call, and not before the load time";
    run(0.6);
    EXPECT_EQ(failure, "No fill") << c.key;
  }
  EXPECT_TRUE(screens().empty());
}

TEST_F(AdNetworksTest, ARewardedVideoCountsDownInRealTimeRewardsThenLetsThePlayerClose) {
  auto v = gw::adnet::RewardBasedVideoAd::Instance();
  EXPECT_EQ(v, gw::adnet::RewardBasedVideoAd::Instance()) << "one for the whole run";
  std::vector<std::string> events;
  v->OnAdStarted += [&] { events.push_back("started"); };
  v->OnAdRewarded += [&](const gw::adnet::Reward& r) { events.push_back("rewarded " + r.Type); };
  v->OnAdClosed += [&] { events.push_back("closed"); };
  v->LoadAd({}, "unit");
  run(0.6);
  ASSERT_TRUE(v->IsLoaded());
  // With game time stopped, a countdown on scaled time would never move. Here 1.0 s of running
  // leaves 1.0 s, and 1.05 s more takes the video past its end.
  engine.time().set_time_scale(0);  // shown over the pause panel
  v->Show();
  auto shown = screens("AdMob", "rewarded video");
  ASSERT_EQ(shown.size(), 1u);
  run(1.0);
  EXPECT_EQ(events, std::vector<std::string>{"started"});
  EXPECT_FALSE(shown[0]->can_close());
  EXPECT_FALSE(press_close(*shown[0])) << "no Close button while the video plays";
  EXPECT_NEAR(shown[0]->seconds_left(), 1.0, 0.05);
  run(1.05);
  // The reward comes from reaching the end of the video, before the player has closed it.
  EXPECT_EQ(events, (std::vector<std::string>{"started", "rewarded coins"}));
  ASSERT_TRUE(press_close(*shown[0]));
  frame();
  EXPECT_EQ(events.back(), "closed");
  EXPECT_FALSE(v->playing());
}

TEST_F(AdNetworksTest, ABannerSitsAtItsEdgeFromItsLoadUntilHidden) {
  auto v = gw::adnet::BannerView::create("unit", gw::adnet::AdSize::SmartBanner(), gw::adnet::AdPosition::Top);
  v->LoadAd({});
  // No Show call is made: finishing the load is enough to put the banner up, unless Hide came
  // first.
  run(0.6);
  ASSERT_TRUE(v->IsShowing());
  EXPECT_EQ(strip(*v->screen(), {1280, 720}), (gw::UiRect{{0, 0}, {1280, 50}})) << "across the top";
  // The strip scales with the screen: 960 / 1280 is 0.75, and 50 * 0.75 gives 37.5.
  EXPECT_EQ(strip(*v->screen(), {960, 540}), (gw::UiRect{{0, 0}, {960, 37.5f}}));
  v->Hide();
  EXPECT_FALSE(v->IsShowing());
  v->Show();
  EXPECT_TRUE(v->IsShowing());
  auto bottom = gw::adnet::BannerView::create("unit", gw::adnet::AdSize::Banner(), gw::adnet::AdPosition::Bottom);
  bottom->Hide();
  bottom->LoadAd({});
  run(0.6);
  EXPECT_FALSE(bottom->IsShowing()) << "hidden before its load: stays hidden";
  bottom->Show();
  ASSERT_TRUE(bottom->IsShowing());
  // Centred: (1280 - 320) / 2 = 480 on the left, and 720 - 50 = 670 at the top.
  EXPECT_EQ(strip(*bottom->screen(), {1280, 720}), (gw::UiRect{{480, 670}, {800, 720}})) << "320x50, bottom centre";
  // A 4:3 screen fits the reference by its width: the banner still sits on the screen's edge.
  EXPECT_EQ(strip(*bottom->screen(), {1024, 768}), (gw::UiRect{{384, 728}, {640, 768}}));
  auto corner =
      gw::adnet::BannerView::create("unit", gw::adnet::AdSize::MediumRectangle(), gw::adnet::AdPosition::TopRight);
  corner->LoadAd({});
  run(0.6);
  EXPECT_EQ(strip(*corner->screen(), {1280, 720}), (gw::UiRect{{980, 0}, {1280, 250}})) << "300x250 in its corner";
  corner.reset();
  bottom.reset();
  frame();
  // The one left is the top banner, whose view is still held by v. The other two went after their
  // views were released and a frame had passed.
  EXPECT_EQ(screens("AdMob", "banner").size(), 1u) << "a banner goes with its view";
}

TEST_F(AdNetworksTest, AppLovinNeedsItsKeyAndShowsEachPreloadOnce) {
  gw::adnet::AppLovin::InitializeSdk();
  EXPECT_TRUE(log.contains("AppLovin test mode: InitializeSdk without an SDK key"));
  gw::adnet::AppLovin::PreloadInterstitial();
  run(1);
  // A preload asked for without a key is dropped, so even a full second later nothing is ready.
  EXPECT_FALSE(gw::adnet::AppLovin::HasPreloadedInterstitial());
  gw::adnet::AppLovin::SetSdkKey("key");
  gw::adnet::AppLovin::InitializeSdk();
  gw::adnet::AppLovin::PreloadInterstitial();
  gw::adnet::AppLovin::PreloadInterstitial();
  // The count covers all three preload calls so far: the one without a key started no load, and
  // the second of this pair is ignored while the first is under way.
  EXPECT_EQ(AdNetworks::get().loads("applovin.interstitial"), 1) << "one preload at a time";
  run(0.6);
  ASSERT_TRUE(gw::adnet::AppLovin::HasPreloadedInterstitial());
  gw::adnet::AppLovin::ShowPreloadedInterstitial();
  // The first show used up the preload, so this one finds nothing and adds no second screen.
  gw::adnet::AppLovin::ShowPreloadedInterstitial();
  EXPECT_EQ(screens("AppLovin").size(), 1u);
  EXPECT_FALSE(gw::adnet::AppLovin::HasPreloadedInterstitial());
}

TEST_F(AdNetworksTest, TheVendorsVideoIsReadyAfterItsLoadAndReloadsOnceClosed) {
  AdNetworks::get().mode("corra").supported = false;
  gw::adnet::CorraAds::Initialize("game");
  EXPECT_FALSE(gw::adnet::CorraAds::IsInitialized());
  AdNetworks::get().mode("corra").supported = true;
  gw::adnet::CorraAds::Initialize("game");
  // Initialize starts the first load by itself; the video becomes ready after the wait with no
  // load call made here.
  EXPECT_FALSE(gw::adnet::CorraAds::IsReady("video"));
  run(0.6);
  ASSERT_TRUE(gw::adnet::CorraAds::IsReady("video"));
  gw::adnet::CorraAds::Show("video");
  EXPECT_FALSE(gw::adnet::CorraAds::IsReady("video"));
  auto shown = screens("CorraAds", "video");
  ASSERT_EQ(shown.size(), 1u);
  run(2.1);
  shown[0]->Close();
  run(0.7);
  // Nothing asked for another video after the close, so being ready again shows that closing
  // started the reload.
  EXPECT_TRUE(gw::adnet::CorraAds::IsReady("video"));
}

TEST_F(AdNetworksTest, TheSplashShowsOnTheFirstAskOnlyAndClosesItself) {
  // Asks on thirty frames in a row, as a caller that repeats the request every frame would, and
  // still gets one splash.
  for (int i = 0; i < 30; ++i) {
    gw::adnet::StartApp::ShowSplash();
    frame();
  }
  EXPECT_EQ(screens("StartApp", "splash").size(), 1u);
  run(2.0);
  EXPECT_TRUE(screens("StartApp", "splash").empty());
  // The earlier splash is gone by now, so this shows the limit is one for the run and not one at a
  // time.
  gw::adnet::StartApp::ShowSplash();
  frame();
  EXPECT_TRUE(screens().empty());
}

TEST_F(AdNetworksTest, TheNetworksAndWhatTheyShowOutlastSceneLoads) {
  auto ad = gw::adnet::InterstitialAd::create("unit");
  ad->LoadAd({});
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "A"}]})", "one"));
  run(0.6);
  ASSERT_TRUE(ad->IsLoaded()) << "a load under way survives the scene change";
  ad->Show();
  // Comparing addresses across the scene load shows that the same object carried on, not a new one
  // made in its place.
  AdNetworks* before = &AdNetworks::get();
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "B"}]})", "two"));
  frame();
  EXPECT_EQ(&AdNetworks::get(), before);
  EXPECT_EQ(screens("AdMob", "interstitial").size(), 1u);
}

TEST_F(AdNetworksTest, TheWindowsShapeNamesTheOrientation) {
  using D = gw::adnet::ScreenOrientation::Device;
  // Portrait needs a height greater than the width, so the 800x800 square counts as landscape. A
  // 0x0 window has no shape and gives Unknown.
  struct Case {
    glm::ivec2 size;
    const char* name;
    D device;
  } cases[] = {{{1280, 720}, "Landscape", D::LandscapeLeft},
               {{720, 1280}, "Portrait", D::Portrait},
               {{800, 800}, "Landscape", D::LandscapeLeft},
               {{0, 0}, "Unknown", D::Unknown}};
  for (const Case& c : cases) {
    // No frame runs between the change and the checks, so the orientation is worked out from the
    // current size at each call.
    window_ = c.size;
    EXPECT_EQ(gw::adnet::ScreenOrientation::name(), c.name) << c.size.x << "x" << c.size.y;
    EXPECT_EQ(gw::adnet::ScreenOrientation::device(), c.device) << c.size.x << "x" << c.size.y;
  }
}

}  // namespace
