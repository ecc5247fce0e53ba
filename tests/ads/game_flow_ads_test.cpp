// The ad service in the game's own scenes: the banner up in the menu, the loading screen and
// the game; the rotation-2 ad over the game at pause, level complete and game over; and the
// game flow exactly the same whether every source works, every source fails, no rotation is
// configured, or there is no ad service at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>

#include "ads/orvex_sdk.hpp"
#include "app/title.hpp"
#include "game_flow/game_manager.hpp"
#include "game_flow/main_menu_ui.hpp"
#include "game_flow/preferences.hpp"
#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/screen_orientation.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"
#include "promo/cross_promo.hpp"
#include "promo/orvex_server_ads.hpp"
#include "test_support.hpp"

namespace {

using nlohmann::json;

struct Playthrough {
  std::vector<json> game_events;        // the trace without the ad service's own events
  std::vector<std::string> banner_up;   // scenes in which the AdMob banner was showing
  std::vector<std::string> ads_over;    // "scene:network format" of each full-screen ad seen
  std::vector<double> game_time_under;  // game seconds that went by under each of them
  int level_unlock = 0;
};

// How the ads of a playthrough are set up.
enum class Ads {
  InTheScenes,  // the service in the scenes, with the settings the playthrough is given
  NoSettings,   // the service in the scenes, and the title names no ad settings at all
  Absent,       // the scenes without the ad service and the ad switch
};

class GameWithAds : public ::testing::Test {
protected:
  // How long the player looks at a full-screen ad before closing it (once it can be closed).
  static constexpr double kLooksAtAnAd = 1.0;

  void SetUp() override {
    saved_ = gw::App::identity();
    std::string tmpl = (std::filesystem::temp_directory_path() / "gw-gameads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("GW_URL_OPENER", "true", 1);
    gw::adnet::ScreenOrientation::set_window_size_source([] { return glm::ivec2{1280, 720}; });
  }
  void TearDown() override {
    gw::adnet::ScreenOrientation::set_window_size_source({});
    unsetenv("GW_URL_OPENER");
    gw::App::set_identity(saved_);
    Preferences::Forget();
    gw::KeyValueStore::close_global();
    std::filesystem::remove_all(dir_);
  }

  // The title's shipped ad settings with `patch` merged over them.
  json shipped_settings(const std::string& title, const json& patch) {
    std::ifstream in(std::string(GW_ASSETS_DIR) + "/ads/" + title + ".json");
    json j = json::parse(in);
    j.merge_patch(patch);
    return j;
  }

  // The game's assets with every scene's ad service and ad switch taken out: the game as it
  // would be without ads.
  std::string assets_without_ads() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(dir_) / "assets-without-ads";
    if (fs::exists(root)) return root.string();
    fs::create_directories(root);
    for (const auto& entry : fs::directory_iterator(GW_ASSETS_DIR))
      if (entry.path().filename() != "scenes")
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(GW_ASSETS_DIR) / "scenes")) {
      const fs::path to = root / fs::relative(entry.path(), GW_ASSETS_DIR);
      if (entry.is_directory()) {
        fs::create_directories(to);
        continue;
      }
      json scene = json::parse(std::ifstream(entry.path()));
      json kept = json::array();
      for (const json& o : scene["objects"])
        if (const std::string prefab = o.value("prefab", ""); prefab != "orvex_sdk" && prefab != "orvex_server_ads")
          kept.push_back(o);
      scene["objects"] = kept;
      std::ofstream(to) << scene.dump(1);
    }
    return root.string();
  }

  // Plays menu, level selection, loading screen, a paused and completed level 3, a replay
  // that ends in a game over. The player looks at each full-screen ad for a second once it can
  // be closed, then closes it.
  Playthrough play(const std::string& name, Ads ads, const json& settings = json::object()) {
    Playthrough r;
    gw::KeyValueStore::open_global(dir_ + "/" + name + ".sqlite3");
    Preferences::Forget();
    gw::Audio::resume_all();
    const std::string assets = ads == Ads::Absent ? assets_without_ads() : std::string(GW_ASSETS_DIR);
    auto title = Title::load(assets, "career");
    if (!title) return r;
    gw::AppIdentity id = title->identity;
    if (ads == Ads::InTheScenes) {
      std::ofstream(dir_ + "/" + name + ".json") << settings.dump();
      id.settings["ads_settings"] = dir_ + "/" + name + ".json";
    } else if (ads == Ads::NoSettings) {
      id.settings.erase("ads_settings");
    }
    gw::App::set_identity(id);
    gw::trace::Capture trace;
    gw::log::Capture log;
    {
      gw::Engine engine;
      engine.set_assets_dir(assets);
      engine.set_build_list(title->build_list);
      Preferences::Instance().Level(3);
      Preferences::Instance().LevelUnlock(3);
      struct Seen {
        std::weak_ptr<gw::Component> screen;  // weak: no screen's address is reused
        std::size_t index = 0;
        double game_time = 0, closable_since = -1;
      };
      std::vector<Seen> seen;
      auto step = [&](double seconds) {
        const double until = engine.time().real_time() + seconds;
        while (engine.time().real_time() + 1e-9 < until) {
          engine.frame(gw::test::kFrame);
          const double now = engine.time().real_time();
          for (gw::adnet::TestAdScreen* s : engine.find_components<gw::adnet::TestAdScreen>(true)) {
            if (s->closing() || s->kind() != gw::adnet::TestAdScreen::Kind::FullScreen) continue;
            auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& k) { return k.screen.lock().get() == s; });
            if (it == seen.end()) {
              seen.push_back({s->weak_from_this(), r.ads_over.size(), engine.time().game_time()});
              r.ads_over.push_back(engine.scene_name() + ":" + s->look().network + " " + s->look().format);
              r.game_time_under.push_back(0);
              it = seen.end() - 1;
            }
            r.game_time_under[it->index] = engine.time().game_time() - it->game_time;
            if (s->can_close() && it->closable_since < 0) it->closable_since = now;
            if (it->closable_since >= 0 && now - it->closable_since + 1e-9 >= kLooksAtAnAd) s->Close();
          }
          OrvexSdk* sdk = OrvexSdk::Instance();
          if (sdk && sdk->adMob->bannerView && sdk->adMob->bannerView->IsShowing() &&
              (r.banner_up.empty() || r.banner_up.back() != engine.scene_name()))
            r.banner_up.push_back(engine.scene_name());
        }
      };
      engine.load_scene_now("MainMenu");
      step(5);  // the splash ad closes itself after 3 s
      engine.find_component<MainMenuUI>()->btn_Play();
      step(3);  // level selection asks for rotation 0
      engine.load_scene("LoadingScene");
      step(5.5);
      GameManager* gm = GameManager::Instance();
      if (!gm) return r;
      gm->btn_pause();
      step(3);
      gm->btn_resume();
      gm->LevelComplete();
      step(8);
      gm->btn_Replay();
      step(5.5);
      gm = GameManager::Instance();
      if (!gm) return r;
      gm->GameOver();
      step(8);
      r.level_unlock = Preferences::Instance().LevelUnlock();
    }
    for (json e : trace.events()) {
      if (e.value("event", "") == "ad_shown" || e.value("event", "") == "ad_failover") continue;
      e.erase("real");
      e.erase("served");
      r.game_events.push_back(e);
    }
    return r;
  }

  std::string dir_;
  gw::AppIdentity saved_;
};

TEST_F(GameWithAds, TheGameFlowIsTheSameWhateverTheAdsDo) {
  const json quick = {{"testMode",
                       {{"admob", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                        {"applovin", {{"load_seconds", 0.5}}},
                        {"corra", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                        {"startapp", {{"load_seconds", 0.5}, {"show_seconds", 1}}}}}};
  json failing = quick;
  for (const char* n : {"admob", "applovin", "corra", "startapp"}) failing["testMode"][n]["fail_message"] = "No fill";

  const Playthrough without = play("without", Ads::Absent);
  ASSERT_FALSE(without.game_events.empty());
  EXPECT_EQ(without.level_unlock, 4);
  EXPECT_TRUE(without.banner_up.empty());
  EXPECT_TRUE(without.ads_over.empty());

  const Playthrough works = play("working", Ads::InTheScenes, shipped_settings("career", quick));
  EXPECT_EQ(works.game_events, without.game_events);
  EXPECT_EQ(works.level_unlock, 4);
  EXPECT_EQ(works.banner_up,
            (std::vector<std::string>{"MainMenu", "LevelSelection", "LoadingScene", "Game", "LoadingScene", "Game"}))
      << "asked for in the menu, the loading screen and the game, and up from then on";
  // Rotation 0 skips its first request; rotation 2 shows at pause, at level complete and at
  // game over, over the game scene.
  // The game over's turn is the APPLOVIN network's, whose first preload starts only then: its
  // fail-over, the rewarded video, shows instead.
  EXPECT_EQ(works.ads_over, (std::vector<std::string>{"MainMenu:StartApp splash", "Game:AdMob interstitial",
                                                      "Game:AdMob rewarded video", "Game:AdMob rewarded video"}));
  // The game goes on under the ads: frozen under the pause's, since the pause panel stops the
  // game; running under the level-end ones (a 2 s video, then a second's look).
  ASSERT_EQ(works.game_time_under.size(), 4u);
  EXPECT_EQ(works.game_time_under[1], 0.0) << "paused";
  EXPECT_NEAR(works.game_time_under[2], 3.0, 0.05) << "level complete";
  EXPECT_NEAR(works.game_time_under[3], 3.0, 0.05) << "game over";

  const Playthrough fails = play("failing", Ads::InTheScenes, shipped_settings("career", failing));
  EXPECT_EQ(fails.game_events, without.game_events);
  EXPECT_TRUE(fails.banner_up.empty());
  EXPECT_TRUE(fails.ads_over.empty());

  const Playthrough unconfigured =
      play("none", Ads::InTheScenes, shipped_settings("career", {{"mediation", {{"adSequences", json::array()}}}}));
  EXPECT_EQ(unconfigured.game_events, without.game_events);
  EXPECT_EQ(unconfigured.ads_over, std::vector<std::string>{"MainMenu:StartApp splash"});

  const Playthrough no_settings = play("no-settings", Ads::NoSettings);
  EXPECT_EQ(no_settings.game_events, without.game_events);
  EXPECT_TRUE(no_settings.banner_up.empty()) << "no banner unit: the banner fails to load";
  EXPECT_EQ(no_settings.ads_over, std::vector<std::string>{"MainMenu:StartApp splash"});
}

TEST_F(GameWithAds, TheShippedRotationsBringEverySourceIntoPlay) {
  for (const char* t : {"career", "pipeline"}) {
    SCOPED_TRACE(t);
    json settings = shipped_settings(t, json::object());
    std::ofstream(dir_ + "/" + t + ".json") << settings.dump();
    auto title = Title::load(GW_ASSETS_DIR, t);
    ASSERT_TRUE(title);
    gw::AppIdentity id = title->identity;
    id.settings["ads_settings"] = dir_ + "/" + t + ".json";
    gw::App::set_identity(id);
    gw::log::Capture log;
    std::set<std::string> sources_named, networks_shown;
    {
      gw::Engine engine;
      ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"prefab": "orvex_sdk"}]})", "Game"));
      OrvexSdk* sdk = OrvexSdk::Instance();
      ASSERT_TRUE(sdk);
      ASSERT_GE(sdk->adSequences.size(), 3u) << "the game asks for rotations 0 to 2";
      for (int ask = 0; ask < 12; ++ask) {
        gw::test::run_for(engine, 8);
        for (gw::adnet::TestAdScreen* s : engine.find_components<gw::adnet::TestAdScreen>(true))
          if (s->kind() == gw::adnet::TestAdScreen::Kind::FullScreen && !s->closing()) s->Close();
        OrvexSdk::AskSequence(engine, ask % 2 == 0 ? 2 : 0);
        for (gw::adnet::TestAdScreen* s : engine.find_components<gw::adnet::TestAdScreen>(true))
          if (s->kind() == gw::adnet::TestAdScreen::Kind::FullScreen && !s->closing())
            networks_shown.insert(s->look().network + " " + s->look().format);
      }
    }
    for (const std::string& l : log.lines()) sources_named.insert(l);
    for (const char* source : {"ADMOBINTERSTITIAL", "ORVEXINTERSTITIAL", "ADMOBREWARDEDVIDEO", "APPLOVIN", "CORRAADS"})
      EXPECT_TRUE(sources_named.count(source)) << source;
    EXPECT_EQ(networks_shown, (std::set<std::string>{"AdMob interstitial", "AdMob rewarded video",
                                                     "AppLovin interstitial", "CorraAds video"}));
  }
}

// The consent scene holds no ad service (nothing of the ads runs before the privacy policy is
// agreed); every later scene does, and the first one reached keeps it for the run.
TEST_F(GameWithAds, EveryStartSceneAfterTheConsentHoldsTheServiceAndAnyLoadsLeaveOneOfEach) {
  for (const char* t : {"career", "pipeline"}) {
    auto title = Title::load(GW_ASSETS_DIR, t);
    ASSERT_TRUE(title);
    gw::App::set_identity(title->identity);
    gw::KeyValueStore::open_global(dir_ + "/" + t + ".sqlite3");
    Preferences::Forget();
    for (const gw::SceneEntry& start : title->build_list) {
      SCOPED_TRACE(std::string(t) + " from " + start.name);
      gw::Engine engine;
      engine.set_build_list(title->build_list);
      ASSERT_TRUE(engine.load_scene_now(start.name));
      bool started = start.name != "Consent";
      EXPECT_EQ(OrvexSdk::Instance() != nullptr, started) << "the run starts with its ad service after the consent";
      // Then every scene of the title in turn, and the first again, a frame or two in each.
      std::vector<std::string> loads;
      for (const gw::SceneEntry& e : title->build_list) loads.push_back(e.name);
      loads.push_back(start.name);
      for (const std::string& next : loads) {
        ASSERT_TRUE(engine.load_scene_now(next));
        gw::test::run_for(engine, 2 * gw::test::kFrame);
        SCOPED_TRACE("in " + next);
        started = started || next != "Consent";
        const std::size_t one = started ? 1u : 0u;
        EXPECT_EQ(engine.find_components<OrvexSdk>(true).size(), one);
        EXPECT_EQ(engine.find_components<OrvexServerAds>(true).size(), one);
        EXPECT_EQ(engine.find_components<CrossPromo>(true).size(), one);
        EXPECT_EQ(engine.find_components<gw::adnet::AdNetworks>(true).size(), one);
        EXPECT_EQ(OrvexSdk::Instance(), engine.find_component<OrvexSdk>(true));
        if (started) {
          EXPECT_TRUE(OrvexSdk::Instance()->object().persistent());
        }
      }
    }
    Preferences::Forget();
    gw::KeyValueStore::close_global();
  }
}

}  // namespace
