// Both titles, played as a player plays them from a first start: the consent screen, the menu,
// the mode and level buttons, then the autopilot at the machine until the level-complete panel,
// and on through its Next button (or back through the main menu at the end of a mode), up to
// the level-complete panel of the title's last level.
#include <functional>

#include "autoplay/autopilot.hpp"
#include "game_test_support.hpp"
#include "platform/app/app.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/button.hpp"

namespace {

class Playthrough : public gw::test::GameFixture {
protected:
  void start(const std::string& title) {
    auto t = Title::load(GW_ASSETS_DIR, title);
    ASSERT_TRUE(t);
    gw::App::set_identity(t->identity);
    engine.set_build_list(t->build_list);
    engine.set_assets_dir(GW_ASSETS_DIR);
  }
  // Taps the button on screen whose handler is `handler`, as a player's click does.
  void click(const std::string& handler) {
    for (gw::Button* b : engine.find_components<gw::Button>())
      if (b->on_click == handler && b->object().active_in_hierarchy()) {
        ASSERT_TRUE(b->click()) << handler << " ignored the tap";
        return;
      }
    FAIL() << "no button for " << handler << " on screen in " << engine.scene_name();
  }
  // Runs frames until `done` holds; false after `seconds` of the clock without it.
  bool run_until(const std::function<bool()>& done, double seconds) {
    const double until = engine.time().real_time() + seconds;
    while (!done()) {
      if (engine.time().real_time() > until) return false;
      engine.frame(gw::test::kFrame);
    }
    return true;
  }
  bool in(const std::string& scene) { return engine.scene_name() == scene && !engine.load_pending(); }

  // From the consent screen to the main menu.
  void consent() {
    ASSERT_TRUE(engine.load_scene_now("Consent"));
    engine.frame(gw::test::kFrame);
    click("OnClickContinueButton");
    ASSERT_TRUE(run_until([&] { return in("MainMenu"); }, 10));
  }
  // Plays `first` to `last` of a title whose modes hold `per_mode` levels each, `mode(m)` being
  // the handler of mode m's button (from 1): into each mode from the main menu, on through Next
  // within it, back to the menu after its last level.
  void play(int first, int last, int per_mode, const std::function<std::string(int)>& mode) {
    for (int level = first; level <= last; ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      if (in("MainMenu")) {
        engine.frame(gw::test::kFrame);
        click("btn_Play");
        ASSERT_TRUE(run_until([&] { return in("LevelSelection"); }, 5));
        engine.frame(gw::test::kFrame);
        click(mode((level - 1) / per_mode + 1));
        engine.frame(gw::test::kFrame);
        click("btnSelectLevel(" + std::to_string(level) + ")");
      }
      ASSERT_TRUE(run_until([&] { return in("Game"); }, 10)) << "in " << engine.scene_name();
      EXPECT_EQ(Preferences::Instance().Level(), level);
      ASSERT_TRUE(run_until([&] { return autopilot.level_complete(); }, 900)) << autopilot.activity();
      EXPECT_EQ(Preferences::Instance().LevelUnlock(), std::min(level + 1, last));
      if (level == last) break;
      engine.frame(gw::test::kFrame);
      click(level % per_mode == 0 ? "btn_MainMenu" : "btn_Next");  // a new mode starts from the menu
      if (level % per_mode == 0) {
        ASSERT_TRUE(run_until([&] { return in("MainMenu"); }, 5));
      }
    }
    EXPECT_TRUE(autopilot.level_complete());
    EXPECT_EQ(log.count("Level Complete"), last - first + 1);
  }

  gw::PhysicsWorld physics{engine};
  Autopilot autopilot{engine};
};

class CareerPlaythrough : public Playthrough {};
class PipelinePlaythrough : public Playthrough {};

}  // namespace

TEST_F(CareerPlaythrough, FromTheConsentScreenToTheLastLevelComplete) {
  ASSERT_NO_FATAL_FAILURE(start("career"));
  ASSERT_NO_FATAL_FAILURE(consent());
  ASSERT_NO_FATAL_FAILURE(play(1, 20, 5, [](int mode) { return "btn" + std::to_string(mode); }));
}

// The pipeline's two modes: repairs (levels 1-5) and new pipelines (6-10).
TEST_F(PipelinePlaythrough, FromTheConsentScreenToTheLastLevelComplete) {
  ASSERT_NO_FATAL_FAILURE(start("pipeline"));
  ASSERT_NO_FATAL_FAILURE(consent());
  ASSERT_NO_FATAL_FAILURE(play(1, 10, 5, [](int mode) { return mode == 1 ? "RepairMode" : "NewPipelineMode"; }));
}
