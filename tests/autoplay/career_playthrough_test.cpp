// The whole career, played as a player plays it from a first start: the consent screen, the
// menu, the mode and level buttons, then the autopilot at the machine until the level-complete
// panel, and on through its Next button (or back through the main menu at the end of a mode),
// up to the level-complete panel of level 20.
#include <functional>

#include "autoplay/autopilot.hpp"
#include "game_test_support.hpp"
#include "platform/app/app.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/button.hpp"

namespace {

class CareerPlaythrough : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    auto t = Title::load(GW_ASSETS_DIR, "career");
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

  gw::PhysicsWorld physics{engine};
  Autopilot autopilot{engine};
};

}  // namespace

TEST_F(CareerPlaythrough, FromTheConsentScreenToTheLastLevelComplete) {
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  engine.frame(gw::test::kFrame);
  click("OnClickContinueButton");
  ASSERT_TRUE(run_until([&] { return in("MainMenu"); }, 10));
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    if (in("MainMenu")) {
      engine.frame(gw::test::kFrame);
      click("btn_Play");
      ASSERT_TRUE(run_until([&] { return in("LevelSelection"); }, 5));
      engine.frame(gw::test::kFrame);
      click("btn" + std::to_string((level - 1) / 5 + 1));  // the mode
      engine.frame(gw::test::kFrame);
      click("btnSelectLevel(" + std::to_string(level) + ")");
    }
    ASSERT_TRUE(run_until([&] { return in("Game"); }, 10)) << "in " << engine.scene_name();
    EXPECT_EQ(Preferences::Instance().Level(), level);
    ASSERT_TRUE(run_until([&] { return autopilot.level_complete(); }, 900)) << autopilot.activity();
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), std::min(level + 1, 20));
    if (level == 20) break;
    engine.frame(gw::test::kFrame);
    click(level % 5 == 0 ? "btn_MainMenu" : "btn_Next");  // a new mode starts from the menu
    if (level % 5 == 0) {
      ASSERT_TRUE(run_until([&] { return in("MainMenu"); }, 5));
    }
  }
  EXPECT_TRUE(autopilot.level_complete());
  EXPECT_EQ(log.count("Level Complete"), 20);
}
