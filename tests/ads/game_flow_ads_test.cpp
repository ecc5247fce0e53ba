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
#include "test_support.hpp"

namespace {

using nlohmann::json;

struct Playthrough {
  std::vector<json> game_events;        // the trace without the ad service's own events
  std::vector<std::string> banner_up;   // scenes in which the AdMob banner was showing
  std::vector<std::string> ads_over;    // "scene:network format" of each full-screen ad seen
  int level_unlock = 0;
};

class GameWithAds : public ::testing::Test {
protected:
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

  // Plays menu, level selection, loading screen, a paused and completed level 3, a replay
  // that ends in a game over; the ad service placed in the menu when `settings` is given.
  Playthrough play(const std::string& name, const json* settings) {
    Playthrough r;
    gw::KeyValueStore::open_global(dir_ + "/" + name + ".sqlite3");
    Preferences::Forget();
    gw::Audio::resume_all();
    auto title = Title::load(GW_ASSETS_DIR, "career");
    if (!title) return r;
    gw::AppIdentity id = title->identity;
    if (settings) {
      std::ofstream(dir_ + "/" + name + ".json") << settings->dump();
      id.settings["ads_settings"] = dir_ + "/" + name + ".json";
    }
    gw::App::set_identity(id);
    gw::trace::Capture trace;
    gw::log::Capture log;
    {
      gw::Engine engine;
      engine.set_build_list(title->build_list);
      Preferences::Instance().Level(3);
      Preferences::Instance().LevelUnlock(3);
      std::vector<std::weak_ptr<gw::Component>> seen;  // weak: no screen's address is reused
      auto step = [&](double seconds) {
        const double until = engine.time().real_time() + seconds;
        while (engine.time().real_time() + 1e-9 < until) {
          engine.frame(gw::test::kFrame);
          for (gw::adnet::TestAdScreen* s : engine.find_components<gw::adnet::TestAdScreen>(true)) {
            if (s->closing() || s->kind() != gw::adnet::TestAdScreen::Kind::FullScreen) continue;
            const bool known = std::any_of(seen.begin(), seen.end(), [&](const auto& w) { return w.lock().get() == s; });
            if (!known) {
              seen.push_back(s->weak_from_this());
              r.ads_over.push_back(engine.scene_name() + ":" + s->look().network + " " + s->look().format);
            }
            if (s->can_close()) s->Close();  // the player closes what can be closed
          }
          OrvexSdk* sdk = OrvexSdk::Instance();
          if (sdk && sdk->adMob->bannerView && sdk->adMob->bannerView->IsShowing() &&
              (r.banner_up.empty() || r.banner_up.back() != engine.scene_name()))
            r.banner_up.push_back(engine.scene_name());
        }
      };
      engine.load_scene_now("MainMenu");
      if (settings) {
        // The scene edit the lead makes: the service's prefab in the title's first scene. No
        // cross-promotion here: its feed would go to the network.
        auto sdk = gw::SceneFile::instantiate_prefab("orvex_sdk", GW_ASSETS_DIR);
        if (!sdk) return r;
        sdk->get_component<OrvexSdk>()->CrossPromo.clear();
        engine.add_root(sdk);
      }
      step(3);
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
  const json quick = {{"testMode", {{"admob", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                                    {"applovin", {{"load_seconds", 0.5}}},
                                    {"corra", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                                    {"startapp", {{"load_seconds", 0.5}, {"show_seconds", 1}}}}}};
  json failing = quick;
  for (const char* n : {"admob", "applovin", "corra", "startapp"}) failing["testMode"][n]["fail_message"] = "No fill";
  const json working = shipped_settings("career", quick);
  const json all_failing = shipped_settings("career", failing);
  const json none = shipped_settings("career", {{"mediation", {{"adSequences", json::array()}}}});

  const Playthrough without = play("without", nullptr);
  ASSERT_FALSE(without.game_events.empty());
  EXPECT_EQ(without.level_unlock, 4);
  EXPECT_TRUE(without.banner_up.empty());
  EXPECT_TRUE(without.ads_over.empty());

  const Playthrough works = play("working", &working);
  EXPECT_EQ(works.game_events, without.game_events);
  EXPECT_EQ(works.banner_up,
            (std::vector<std::string>{"MainMenu", "LevelSelection", "LoadingScene", "Game", "LoadingScene", "Game"}))
      << "asked for in the menu, the loading screen and the game, and up from then on";
  // Rotation 0 skips its first request; rotation 2 shows at pause, at level complete and at
  // game over, over the game scene, while the game goes on under it.
  // The game over's turn is the APPLOVIN network's, whose first preload starts only then: its
  // fail-over, the rewarded video, shows instead.
  EXPECT_EQ(works.ads_over, (std::vector<std::string>{"MainMenu:StartApp splash", "Game:AdMob interstitial",
                                                      "Game:AdMob rewarded video", "Game:AdMob rewarded video"}));

  const Playthrough fails = play("failing", &all_failing);
  EXPECT_EQ(fails.game_events, without.game_events);
  EXPECT_TRUE(fails.banner_up.empty());
  EXPECT_TRUE(fails.ads_over.empty());

  const Playthrough unconfigured = play("none", &none);
  EXPECT_EQ(unconfigured.game_events, without.game_events);
  EXPECT_EQ(unconfigured.ads_over, std::vector<std::string>{"MainMenu:StartApp splash"});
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
        OrvexSdk::AskSequence(ask % 2 == 0 ? 2 : 0);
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

}  // namespace
