// The scenes before a level: consent, splash, main menu and the loading screen.
#include <fstream>

#include "ads/orvex_sdk.hpp"
#include "game_flow/main_menu_ui.hpp"
#include "game_flow/privacy_policy_controller.hpp"
#include "game_test_support.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/ui/image.hpp"
#include "promo/orvex_server_ads.hpp"

namespace {

// Runs the scenes before a level by loading each by name and stepping the engine frame by frame. A
// handler is called on its component by path and name, standing in for a button click, and the
// tests then read the outcome from the scene name, the key-value store, the log and the ad trace.
// Waits are bracketed by one check just before they end and one just after.
class FrontEnd : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    use_title("career");
    // The quit request lives outside the fixture, so one left by an earlier test would still be
    // set here.
    gw::App::clear_quit();
  }
  // Calls the handler on the first component of the object whose type has a method of that name,
  // then stops. FAIL returns from this helper only, so the calling test still runs its remaining
  // lines after a wrong path or name.
  void press(const std::string& path, const std::string& handler) {
    for (const auto& c : obj(path).components())
      if (c->type().method(handler)) {
        c->call(handler);
        return;
      }
    FAIL() << "no " << handler << " on " << path;
  }
};

}  // namespace

TEST_F(FrontEnd, FirstStartWaitsForConsentThenSplashThenMenu) {
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  gw::test::run_for(engine, 10);
  EXPECT_EQ(engine.scene_name(), "Consent") << "the consent panel stays until a button";
  press("/Canvas/ConsentPanel", "OnClickContinueButton");
  EXPECT_FALSE(obj("/Canvas/ConsentPanel").active_self());
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.scene_name(), "Splash");
  // Brackets a wait of about three seconds: after 2.9 s the splash is still up, and 0.2 s later,
  // at 3.1 s, the menu has taken over.
  gw::test::run_for(engine, 2.9);
  EXPECT_EQ(engine.scene_name(), "Splash");
  gw::test::run_for(engine, 0.2);
  EXPECT_EQ(engine.scene_name(), "MainMenu");
  // The menu's progress write made the consent permanent too.
  gw::KeyValueStore::close_global();
  // A second store opened on the same path sees just what was written out, not what the global one
  // holds in memory. The global store is closed before this and reopened after it.
  EXPECT_EQ(gw::KeyValueStore(store_path_).get_int("PolicyAgreed", 0), 1);
  gw::KeyValueStore::open_global(store_path_);
}

// Before the privacy policy is agreed nothing of the ads runs: no ad service or ad switch, no ad
// asked for, not a line written. The menu after agreeing starts them.
TEST_F(FrontEnd, NoAdsBeforeConsentAndTheMenuAfterItStartsThem) {
  log.clear();
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  gw::test::run_for(engine, 20);
  EXPECT_EQ(engine.scene_name(), "Consent");
  EXPECT_EQ(engine.find_component<OrvexSdk>(true), nullptr);
  EXPECT_EQ(engine.find_component<OrvexServerAds>(true), nullptr);
  EXPECT_TRUE(trace.of("ad").empty());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  press("/Canvas/ConsentPanel", "OnClickContinueButton");
  // Long enough for the splash wait of about 3 s plus the menu's first frames.
  gw::test::run_for(engine, 3.5);
  ASSERT_EQ(engine.scene_name(), "MainMenu");
  ASSERT_NE(OrvexSdk::Instance(), nullptr);
  EXPECT_TRUE(OrvexSdk::Instance()->initialized);
  const auto ads = trace.of("ad");
  ASSERT_FALSE(ads.empty());
  EXPECT_EQ(ads.back()["served"], true);
}

TEST_F(FrontEnd, AgreedOnceTheConsentSceneIsPassedAtOnce) {
  // Set before the scene loads, so a single frame is enough for the consent scene to hand over to
  // the splash.
  gw::KeyValueStore::global().set_int("PolicyAgreed", 1);
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.scene_name(), "Splash");
}

TEST_F(FrontEnd, QuitStoresNothingAndTheConsentIsAskedAgain) {
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  engine.frame(gw::test::kFrame);
  press("/Canvas/ConsentPanel", "OnClickQuitButton");
  EXPECT_TRUE(gw::App::quit_requested());
  // Checks that the key is absent, not that it is 0, because quitting must leave no answer behind.
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("PolicyAgreed"));
  gw::App::clear_quit();
}

TEST_F(FrontEnd, EveryMenuVisitCountsAndEveryEighthIsNoted) {
  // The first load already leaves the counter at 2, so the sixteen visits run from 2 to 17 and
  // pass two multiples of eight.
  for (int visit = 2; visit <= 17; ++visit) {
    ASSERT_TRUE(engine.load_scene_now("MainMenu"));
    engine.frame(gw::test::kFrame);
    EXPECT_EQ(Preferences::Instance().RateUs(), visit);
    EXPECT_TRUE(log.contains(std::to_string(visit)));
  }
  EXPECT_EQ(log.count("in rateus"), 2) << "at 8 and 16";
}

TEST_F(FrontEnd, TheMenuBringsBackTimeAndSoundAndItsButtonsClick) {
  // Puts audio and time in the state a paused level leaves them in, so the checks below can pass
  // only if the menu undoes both.
  gw::Audio::pause_all();
  engine.time().set_time_scale(0);
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  EXPECT_FALSE(gw::Audio::paused());
  EXPECT_EQ(engine.time().time_scale(), 1.0f);
  auto* menu = engine.find_component<MainMenuUI>();
  ASSERT_TRUE(menu->srcBtnClick);
  for (const char* b : {"btn_More_Fun", "btn_rate_Now", "btn_RemoveAds", "btn_Play"}) press("/Canvas/Menu", b);
  EXPECT_EQ(menu->srcBtnClick->plays(), 4u);
  EXPECT_EQ(menu->srcBtnClick->clip, "click");
  EXPECT_TRUE(obj("/Canvas/TemporaryLoading").active_self());
  std::vector<std::string> asks;
  for (const auto& e : trace.of("ad")) asks.push_back(e["ask"]);
  // Four presses give four clicks but only two more asks: the banner comes ahead of the first
  // button's ask, and btn_RemoveAds and btn_Play add nothing.
  EXPECT_EQ(asks, (std::vector<std::string>{"banner", "more_fun", "rate_us"}));
}

TEST_F(FrontEnd, TheLoadingScreenAlwaysWaitsFiveSecondsWhileItsBarFills) {
  engine.time().set_time_scale(0);  // as a paused level leaves it
  ASSERT_TRUE(engine.load_scene_now("LoadingScene"));
  gw::Image* bar = obj("/Canvas/Bar").get_component<gw::Image>();
  gw::test::run_for(engine, 2.5);
  // Half of the five seconds gives half a bar. The tolerance of 0.02 stands for 0.1 s. The bar
  // fills although the time scale was 0 before the load.
  EXPECT_NEAR(bar->fill_amount, 0.5f, 0.02f);
  gw::test::run_for(engine, 2.4);
  EXPECT_EQ(engine.scene_name(), "LoadingScene");
  gw::test::run_for(engine, 0.2);
  EXPECT_EQ(engine.scene_name(), "Game");
}

TEST_F(FrontEnd, OnlyWebAddressesAreOpenedAndNeverThroughAShell) {
  const std::string record = dir_ + "/opened";
  const std::string opener = dir_ + "/fake-opener";
  // One line per run (argument count and the argument), written in one go.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> " << record << "\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Makes open_url start the script above, which records its arguments, so the test can read back
  // what was passed.
  setenv("GW_URL_OPENER", opener.c_str(), 1);
  EXPECT_TRUE(gw::App::open_url(PrivacyPolicyController::PrivacyPolicyLink()));
  // The spaces, the semicolon and the $(...) would be split or expanded by a shell. Arriving
  // unchanged as one argument shows that none was involved.
  EXPECT_TRUE(gw::App::open_url("https://example.com/a?b=1&c=$(touch /tmp/x); rm -rf ~"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "", "https://a\nb"})
    EXPECT_FALSE(gw::App::open_url(bad)) << bad;
  unsetenv("GW_URL_OPENER");
  // The two openers run on their own; wait (at most 5 s) until both have written their lines.
  std::vector<std::string> lines;
  // 500 passes of 10 ms make the five seconds. The file is read again from its start on each pass,
  // so the list is cleared first or lines would be counted twice.
  for (int i = 0; i < 500 && lines.size() < 2; ++i) {
    usleep(10000);
    lines.clear();
    std::ifstream in(record);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::sort(lines.begin(), lines.end());  // the two openers may finish in either order
  EXPECT_EQ(lines, (std::vector<std::string>{"1|https://example.com/a?b=1&c=$(touch /tmp/x); rm -rf ~",
                                             "1|https://groundworks.example/privacy"}))
      << "each address is one whole argument";
}
