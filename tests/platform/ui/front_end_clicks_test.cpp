// The real UI of the real scenes, driven only by taps at where the buttons are drawn: from the
// first start's consent panel to a level and back to the menu, at two screen sizes, closing the
// test ads that come up on the way as a player does.
#include <gtest/gtest.h>

#include "game_test_support.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/app/app.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

// A screen size as the test's name says it: "1280x720".
namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) { *os << int(v.x) << 'x' << int(v.y); }
}  // namespace glm

namespace {

class Clicks : public gw::test::GameFixture, public testing::WithParamInterface<glm::vec2> {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(use_title("career"));
    ui.set_screen_size(GetParam());
    engine.add_system(&ui);
  }
  void TearDown() override {
    engine.remove_system(&ui);
    GameFixture::TearDown();
  }
  // Taps the middle of where `path` is drawn now, and runs the frame that acts on it.
  void tap(const std::string& path) { tap(obj(path)); }
  void tap(const gw::SceneObject& o) {
    const auto r = ui.rect_of(o);
    ASSERT_TRUE(r.has_value()) << o.path() << " is not on screen";
    ui.tap(r->center());
    engine.frame(gw::test::kFrame);
  }
  // What a player does when full-screen ads are up: waits until the top one can be closed (a
  // video plays to its end first) and taps its Close button, until none is left. How many.
  int close_ads() { return gw::test::close_ads(engine, ui); }
  bool shown(const std::string& path) {
    gw::SceneObject* o = engine.find_path(path);
    return o && ui.rect_of(*o).has_value();
  }
  gw::UiSystem ui{engine};
};

TEST_P(Clicks, FromTheFirstStartToALevelAndBackToTheMenu) {
  // First start: the consent panel waits for its button.
  ASSERT_TRUE(engine.load_scene_now("Consent"));
  gw::test::run_for(engine, 1.0);
  ASSERT_TRUE(shown("/Canvas/ConsentPanel/btnContinue"));
  tap("/Canvas/ConsentPanel/btnContinue");
  EXPECT_EQ(engine.scene_name(), "Splash");
  gw::test::run_for(engine, 2.9);
  EXPECT_EQ(engine.scene_name(), "Splash");
  gw::test::run_for(engine, 0.15);
  ASSERT_EQ(engine.scene_name(), "MainMenu") << "3 s later";
  EXPECT_EQ(close_ads(), 1) << "the banner network's splash ad, over the menu";

  tap("/Canvas/Menu/btnPlay");
  ASSERT_EQ(engine.scene_name(), "LevelSelection");
  engine.frame(gw::test::kFrame);

  // A locked mode says which mode to finish, for 5 s of real time even with the game stopped.
  tap("/Canvas/ModeSelection/Mode3");
  ASSERT_TRUE(shown("/Canvas/Popup/Text"));
  EXPECT_EQ(obj("/Canvas/Popup/Text").get_component<gw::Text>()->text,
            " Frist Complete Jaw Excavator Mode to unlock this mode");
  EXPECT_TRUE(obj("/Canvas/ModeSelection").active_self()) << "the locked mode does not open";
  engine.time().set_time_scale(0);
  gw::test::run_for(engine, 4.9);
  EXPECT_TRUE(shown("/Canvas/Popup/Text"));
  gw::test::run_for(engine, 0.2);
  EXPECT_FALSE(shown("/Canvas/Popup/Text"));
  EXPECT_FALSE(obj("/Canvas/Popup").get_component<gw::Image>()->enabled());
  engine.time().set_time_scale(1);

  // The open mode, then a locked level (nothing happens), then the open one.
  tap("/Canvas/ModeSelection/Mode1");
  ASSERT_TRUE(shown("/Canvas/Mode1Levels/Level1"));
  EXPECT_FALSE(shown("/Canvas/ModeSelection"));
  tap("/Canvas/Mode1Levels/Level2");
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.scene_name(), "LevelSelection");
  tap("/Canvas/Mode1Levels/Level1");
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  engine.frame(gw::test::kFrame);
  ASSERT_EQ(engine.scene_name(), "LoadingScene");

  // The bar fills in 5 s, then the game.
  engine.frame(gw::test::kFrame);
  gw::Image* bar = obj("/Canvas/Bar").get_component<gw::Image>();
  EXPECT_LT(bar->fill_amount, 0.01f);
  gw::test::run_for(engine, 2.5);
  EXPECT_NEAR(bar->fill_amount, 0.5f, 0.02f);
  gw::test::run_for(engine, 2.4);
  EXPECT_GT(bar->fill_amount, 0.97f);
  EXPECT_EQ(engine.scene_name(), "LoadingScene");
  gw::test::run_for(engine, 0.2);
  ASSERT_EQ(engine.scene_name(), "Game");
  engine.frame(gw::test::kFrame);

  // Pause freezes game time; resume brings it back.
  ASSERT_TRUE(shown("/Canvas/pnGamePlay/btnPause"));
  tap("/Canvas/pnGamePlay/btnPause");
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
  ASSERT_TRUE(shown("/Canvas/pnPause/btnResume"));
  EXPECT_FALSE(shown("/Canvas/pnGamePlay/btnPause"));
  const double frozen = engine.time().game_time();
  gw::test::run_for(engine, 1.0);
  EXPECT_EQ(engine.time().game_time(), frozen);
  EXPECT_EQ(close_ads(), 1) << "the pause's interstitial, over the pause panel";
  EXPECT_EQ(engine.time().game_time(), frozen);
  tap("/Canvas/pnPause/btnResume");
  EXPECT_EQ(engine.time().time_scale(), 1.0f);
  gw::test::run_for(engine, 1.0);
  EXPECT_NEAR(engine.time().game_time() - frozen, 1.0 + gw::test::kFrame, 0.02);
  EXPECT_TRUE(shown("/Canvas/pnGamePlay/btnPause"));

  // The main menu from the pause panel, once the pause's video has played.
  tap("/Canvas/pnGamePlay/btnPause");
  EXPECT_EQ(close_ads(), 1) << "the next of the rotation: a rewarded video";
  tap("/Canvas/pnPause/btnMainMenu");
  EXPECT_TRUE(shown("/Canvas/pnPleaseWait"));
  gw::test::run_for(engine, 0.2);
  EXPECT_EQ(engine.scene_name(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Screens, Clicks, testing::Values(glm::vec2(1280, 720), glm::vec2(960, 540)),
                         [](const testing::TestParamInfo<glm::vec2>& i) {
                           return std::to_string(int(i.param.x)) + "x" + std::to_string(int(i.param.y));
                         });

// ---- Every screen's controls, on screens of every shape -----------------------------------------

struct Screen {
  const char* title;
  const char* scene;
  int level;
  std::vector<std::pair<const char*, bool>> switches;  // objects turned on or off after the start
  const char* name;
  bool playing = false;  // the play panel is up: nothing may sit under the minimap
  bool banner = true;    // the AdMob banner is up (not before the privacy policy is agreed)
};

void PrintTo(const Screen& c, std::ostream* os) { *os << c.name; }

const Screen kScreens[] = {
    {"career", "Consent", 1, {}, "Consent", false, false},
    {"career", "MainMenu", 1, {}, "MainMenu"},
    {"career", "LevelSelection", 20, {}, "CareerModes"},
    {"career", "LevelSelection", 1, {}, "CareerModesLocked"},
    {"career", "LevelSelection", 20, {{"/Canvas/ModeSelection", false}, {"/Canvas/Mode4Levels", true}}, "CareerLevels"},
    {"pipeline", "LevelSelection", 10, {}, "PipelineModes"},
    {"pipeline",
     "LevelSelection",
     10,
     {{"/Canvas/ModeSelection", false}, {"/Canvas/Mode2Levels", true}},
     "PipelineLevels"},
    {"career", "Game", 1, {}, "CareerDig", true},
    {"career", "Game", 1, {{"/Canvas/pnGamePlay/VehicleCtrl", true}}, "CareerDigAndDrive", true},
    {"pipeline", "Game", 1, {}, "PipelineDigAndDrive", true},
    {"pipeline", "Game", 5, {}, "PipelineMagnetAndDrive", true},
    // The hand-overs: the worker at the hammer (level 3), the bulldozer parked at the work button.
    {"pipeline",
     "Game",
     3,
     {{"/Canvas/pnGamePlay/VehicleCtrl", false},
      {"/Canvas/pnGamePlay/WorkerCtrl", true},
      {"/Canvas/pnGamePlay/HammerBtn", true}},
     "PipelineHammer",
     true},
    {"pipeline",
     "Game",
     1,
     {{"/Canvas/pnGamePlay/ExcCtrl", false},
      {"/Canvas/pnGamePlay/VehicleCtrl", true},
      {"/Canvas/pnGamePlay/WorkBtn", true}},
     "PipelineWork",
     true},
    {"career", "Game", 1, {{"/Canvas/pnGamePlay", false}, {"/Canvas/pnPause", true}}, "Pause"},
    {"career", "Game", 1, {{"/Canvas/pnGamePlay", false}, {"/Canvas/pnLevelComplete", true}}, "LevelComplete"},
    {"career", "Game", 1, {{"/Canvas/pnGamePlay", false}, {"/Canvas/pnGameOver", true}}, "GameOver"},
};

class Controls : public gw::test::GameFixture, public testing::WithParamInterface<Screen> {};

TEST_P(Controls, AreOnScreenApartAndClearOfTheMinimapAtEveryShape) {
  const Screen& s = GetParam();
  store_progress(s.level, s.level);
  gw::App::set_identity(Title::load(GW_ASSETS_DIR, s.title)->identity);  // its ad settings
  ASSERT_NO_FATAL_FAILURE(load(s.title, s.scene));
  engine.frame(gw::test::kFrame);  // the level set-up shows the level's panels
  {
    // The banner is up 1.5 s after the ad service asks for it; a full-screen ad that came up
    // meanwhile (the menu's splash) is closed, as a player would.
    gw::UiSystem ui{engine};
    gw::test::run_for(engine, 2.0);
    gw::test::close_ads(engine, ui);
  }
  for (const auto& [path, on] : s.switches) obj(path).set_active(on);
  for (const glm::vec2 screen :
       {glm::vec2(1280, 720), glm::vec2(960, 540), glm::vec2(2340, 1080), glm::vec2(1024, 768)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    // The banner's strip is a control too (a tap on it is a click on the ad): nothing of the
    // game may overlap it.
    std::vector<std::pair<gw::SceneObject*, gw::UiRect>> controls;
    int banners = 0;
    for (const auto& e : gw::UiLayout::build(engine, screen))
      if (e.button || e.axis_button || e.joystick) {
        controls.emplace_back(e.object, e.rect);
        banners += e.object->name() == "Strip" && e.object->parent()->get_component<gw::adnet::TestAdScreen>();
      }
    EXPECT_EQ(banners, s.banner ? 1 : 0) << "the AdMob banner is up after the consent only";
    ASSERT_GE(controls.size(), 3u);
    const float scale = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    const gw::UiRect game = gw::UiLayout::game_area(engine, screen);
    if (s.banner) {
      EXPECT_GT(game.min.y, 0.0f) << "the banner keeps the top of the screen";
    }
    const gw::Renderer::Rect m = gw::Renderer::minimap_rect(glm::ivec2(screen), int(std::lround(game.min.y)));
    const gw::UiRect minimap{{float(m.x), float(m.y)}, {float(m.x + m.width), float(m.y + m.height)}};
    auto overlap = [](const gw::UiRect& a, const gw::UiRect& b) {
      return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const auto& [o, r] = controls[i];
      EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y)
          << o->path() << " off screen";
      EXPECT_GE(std::min(r.size().x, r.size().y), 48.0f * scale) << o->path() << " too small for a finger";
      // A control that lies wholly on the map (to the pixel it is rounded to) is a tap on the
      // map itself: the tutorial's.
      const bool on_the_map = r.min.x >= minimap.min.x - 1 && r.min.y >= minimap.min.y - 1 &&
                              r.max.x <= minimap.max.x + 1 && r.max.y <= minimap.max.y + 1;
      if (s.playing && !on_the_map) {
        EXPECT_FALSE(overlap(r, minimap)) << o->path() << " under the minimap";
      }
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const auto& [p, q] = controls[j];
        if (p->is_descendant_of(*o) || o->is_descendant_of(*p)) continue;  // a lock over its mode
        EXPECT_FALSE(overlap(r, q)) << o->path() << " overlaps " << p->path();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Controls, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

}  // namespace
