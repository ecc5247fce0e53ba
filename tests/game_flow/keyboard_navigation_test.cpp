// Return and Escape on every screen, as a player at a keyboard (or a pad's A and Start) finds
// them: Return goes on (Continue, Play, the newest open mode and level, Resume, Next, Try again),
// Escape goes back (Quit, Back, Resume, Menu). The pause panel restarts the level too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_flow/game_manager.hpp"
#include "game_test_support.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/app/app.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

class KeyboardNavigation : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine.add_system(&ui);
  }
  void TearDown() override {
    engine.remove_system(&ui);
    gw::App::clear_quit();
    GameFixture::TearDown();
  }
  void press(const char* key) {
    ui.hotkey(key);
    engine.frame(gw::test::kFrame);
    engine.frame(gw::test::kFrame);  // a scene asked for loads at the end of a frame
  }
  // Escape as a player presses it with ads over the screen: each press closes the ad on top (a
  // test ad once it can close, the cross-promotion), and the press after the last one reaches the screen under them.
  void escape_past_ads() {
    for (int tries = 0; tries < 200 && full_screen_ad_up(); ++tries) {
      press("Escape");
      gw::test::run_for(engine, 0.25);  // a video plays to its end first; a closed ad takes a moment to go
    }
    press("Escape");
  }
  bool full_screen_ad_up() {
    for (gw::adnet::TestAdScreen* s : engine.find_components<gw::adnet::TestAdScreen>())
      if (!s->closing() && s->kind() == gw::adnet::TestAdScreen::Kind::FullScreen) return true;
    return shown("/OrvexSdk/CrossPromoCanvas/CrossPromo");  // our own games' interstitial
  }
  bool shown(const std::string& path) {
    const gw::SceneObject* o = engine.find_path(path);
    return o && o->active_in_hierarchy();
  }
  gw::UiSystem ui{engine};
};

TEST_F(KeyboardNavigation, TheMenuAndTheLevelChoice) {
  store_progress(3, 7);  // the second mode open, up to its second level
  use_title("career");
  struct Step {
    const char* key;
    std::function<bool()> then;
    const char* what;
  };
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  gw::test::run_for(engine, 4.0);  // the splash ad over the menu closes itself (Escape would close it)
  const Step steps[] = {
      {"Return", [&] { return engine.scene_name() == "LevelSelection"; }, "Play"},
      {"Return", [&] { return shown("/Canvas/Mode2Levels") && !shown("/Canvas/ModeSelection"); },
       "the newest open mode"},
      {"Escape", [&] { return shown("/Canvas/ModeSelection") && !shown("/Canvas/Mode2Levels"); }, "back to the modes"},
      {"Return", [&] { return shown("/Canvas/Mode2Levels"); }, "the mode again"},
      {"Return", [&] { return Preferences::Instance().Level() == 7; }, "the newest open level of the mode"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    press(s.key);
    EXPECT_TRUE(s.then());
  }
  ASSERT_TRUE(engine.load_scene_now("LevelSelection"));
  engine.frame(gw::test::kFrame);
  escape_past_ads();
  EXPECT_EQ(engine.scene_name(), "MainMenu") << "Escape on the modes goes back to the menu";
  escape_past_ads();
  EXPECT_TRUE(gw::App::quit_requested()) << "and on the menu quits to the desktop";
}

TEST_F(KeyboardNavigation, TheGamesPanels) {
  store_progress(2, 2);
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    gw::App::clear_quit();
    load(title);
    engine.frame(gw::test::kFrame);
    press("Escape");
    ASSERT_TRUE(shown("/Canvas/pnPause")) << "Escape pauses";
    press("Return");
    EXPECT_FALSE(shown("/Canvas/pnPause")) << "Return resumes";
    EXPECT_EQ(engine.time().time_scale(), 1.0f);
    press("Escape");
    escape_past_ads();
    EXPECT_FALSE(shown("/Canvas/pnPause")) << "and so does Escape, once the ads it brought are closed";
    // Restart from the pause panel: the level again, through the loading screen. (In the
    // pipeline, pausing may bring up the cross-promotion first; the career's test ads close.)
    if (std::string(title) != "career") continue;
    press("Escape");
    gw::test::close_ads(engine, ui);
    gw::test::run_for(engine, 1.0);  // a closed ad takes a moment to go
    const auto restart = ui.rect_of(obj("/Canvas/pnPause/btnRestart"));
    ASSERT_TRUE(restart.has_value());
    EXPECT_EQ(ui.control_at(restart->center()), obj("/Canvas/pnPause/btnRestart").get_component<gw::Button>());
    ui.tap(restart->center());
    engine.frame(gw::test::kFrame);
    engine.frame(gw::test::kFrame);
    EXPECT_EQ(engine.scene_name(), "LoadingScene");
    EXPECT_EQ(Preferences::Instance().Level(), 2);
  }
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    load(title);
    engine.frame(gw::test::kFrame);
    GameManager::Instance()->LevelComplete();
    gw::test::run_for(engine, 3.0);
    ASSERT_TRUE(shown("/Canvas/pnLevelComplete"));
    escape_past_ads();
    gw::test::run_for(engine, 3.0);
    EXPECT_EQ(engine.scene_name(), "MainMenu") << "Escape on the level-complete panel: the menu";
  }
}

}  // namespace
