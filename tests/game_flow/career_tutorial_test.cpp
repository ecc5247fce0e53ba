// The tutorial of the career's first level, in the real game scene: each hint goes at the
// player's first use of the control it teaches, whether on screen, by key or by gamepad, the
// next one a second later; the series ends with the mission told, and the level still ends by
// its digging. On other levels no hint shows. The hint cards sit clear of the controls.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "game_flow/tutorial.hpp"
#include "platform/input/input.hpp"
#include "platform/input/keyboard_feeder.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"
#include "tasks/earthworks/career_task_fixture.hpp"
#include "tasks/pipeline/mission_ai.hpp"

namespace {

const std::string kTutorial = "/Levels/Level 1/Tutorial";
const char* const kBucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
const char* const kTrack = "/Machines/Excavator/Undercarriage/Frame/TrackL";
const std::string kPlay = "/Canvas/pnGamePlay";
const std::string kArmPanel = kPlay + "/ExcCtrl";
const std::string kDrivePanel = kPlay + "/VehicleCtrl";
const char* const kHints[] = {"Hint1 Drive", "Hint2 Swing",  "Hint3 Boom", "Hint4 Arm",  "Hint5 Dig",
                              "Hint6 Dump",  "Hint7 Camera", "Hint8 Map",  "Hint9 Pause"};
constexpr int kCount = 9;
const char* const kPad = "pad 0";  // the first gamepad, as its feeder names it

SDL_Event key_event(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}

bool overlap(const gw::UiRect& a, const gw::UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

gw::UiRect minimap_on(glm::vec2 screen) {
  const gw::Renderer::Rect m = gw::Renderer::minimap_rect(glm::ivec2(screen));
  return {{float(m.x), float(m.y)}, {float(m.x + m.width), float(m.y + m.height)}};
}

class CareerTutorial : public gw::test::CareerTask {
protected:
  void SetUp() override {
    CareerTask::SetUp();
    ui.set_camera_gesture_axes({"Horizontal", "Vertical", "Fire1"});  // as the game names them
    engine.add_system(&ui);
  }
  void TearDown() override {
    engine.remove_system(&ui);
    engine.input().reset();
    CareerTask::TearDown();
  }
  void start(int level) {
    store_progress(level, level);
    ASSERT_NO_FATAL_FAILURE(load("career"));
    engine.frame(gw::test::kFrame);  // the level manager switches the level's root on
    engine.frame(gw::test::kFrame);  // its components start
    for (const std::string& line : log.lines()) {
      ASSERT_EQ(line.find("scene Game:"), std::string::npos) << line;
      ASSERT_EQ(line.find("unknown component type"), std::string::npos) << line;
    }
  }
  // Which hints are up, as nine 0/1, so a failure shows the whole series.
  std::string hints() {
    std::string s;
    for (const char* h : kHints) {
      gw::SceneObject* o = engine.find_path(kTutorial + "/" + h);
      s += o && o->active_in_hierarchy() ? '1' : '0';
    }
    return s;
  }
  static std::string shown_only(int i) {
    std::string s(kCount, '0');
    if (i >= 0 && i < kCount) s[static_cast<std::size_t>(i)] = '1';
    return s;
  }
  Tutorial& tutorial() { return component<Tutorial>(kTutorial); }

  // ---- The player's hands ----
  glm::vec2 centre(const std::string& path) {
    const auto r = ui.rect_of(obj(path));
    if (!r) throw std::runtime_error(path + " is not on screen");
    return r->center();
  }
  void hold(const std::string& path) { ui.pointer_down(1, centre(path)); }
  void drag_steering() {
    const glm::vec2 c = centre(kDrivePanel + "/Steering");
    ui.pointer_down(2, c);
    ui.pointer_move(2, c + glm::vec2(120.0f, 0.0f));
  }
  void let_go_fingers() {
    for (std::int64_t id : {1, 2}) ui.pointer_up(id, {0.0f, 0.0f});
  }
  void key(SDL_Keycode k, bool down) { keys.handle_event(key_event(k, down)); }
  void let_go_all() {
    let_go_fingers();
    keys.release_all();
    engine.input().clear_source(kPad);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(gw::test::kFrame);
  }
  // Swings by key, raises the boom by gamepad, moves the camera, taps the map, pauses and goes
  // on; and drives too, if asked.
  void use_controls(bool drive) {
    if (drive) drag_steering();
    key(SDLK_j, true);
    engine.input().set_axis(kPad, "ExcvatorArm", 1.0f);
    key(SDLK_RIGHT, true);
    ui.tap(minimap_on(ui.screen_size()).center());
    frames(2);
    let_go_all();
    ui.hotkey("Escape");
    frames(2);
    ASSERT_TRUE(on("/Canvas/pnPause"));
    ASSERT_TRUE(component<gw::Button>("/Canvas/pnPause/btnResume").click());
    frames(2);
  }
  // Digs with the bucket at every spot left and dumps each load, until the level is complete.
  void dig_until_complete(int level) {
    const std::string root = "/Levels/Level " + std::to_string(level);
    const std::string place = root + "/DumpPlace";
    for (int spot = 1; spot <= 5 && !completed(); ++spot) {
      const std::string path = root + "/DigSpot" + std::to_string(spot);
      if (!exists(path)) continue;
      touch(kBucket, path);
      gw::test::run_for(engine, 1.1);
      touch(kBucket, place);
      gw::test::run_for(engine, 3.2);
    }
    gw::test::run_for(engine, 5.0);
  }

  struct Step {
    const char* how;
    std::function<void()> use;
  };
  // Uses each step's control while its hint is up: the hint closes at once, the next comes a
  // second later.
  void close_each_hint(const Step (&steps)[kCount]) {
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(steps[i].how);
      ASSERT_EQ(hints(), shown_only(i));
      steps[i].use();
      frames(1);
      EXPECT_EQ(hints(), shown_only(-1)) << "the hint closes at the first use";
      EXPECT_EQ(tutorial().count, i + 1);
      if (i == 0) {
        EXPECT_TRUE(log.contains("First Click1"));
      }
      if (i == kCount - 1) break;
      gw::test::run_for(engine, 0.9);
      let_go_all();
      EXPECT_EQ(hints(), shown_only(-1)) << "the next hint waits a second";
      gw::test::run_for(engine, 0.12);
      EXPECT_EQ(hints(), shown_only(i + 1));
    }
  }

  gw::UiSystem ui{engine};
  gw::KeyboardFeeder keys{engine.input()};
};

TEST_F(CareerTutorial, EachHintGoesAtTheFirstUseOfItsControlAndTheLevelStillEndsByDigging) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  ASSERT_EQ(hints(), shown_only(0));
  MissionAI* mission = engine.find_component<MissionAI>();
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->mission, Mission::Mission1) << "the tutorial's mission has no countdown of its own";
  // A Mission1 hears MissionDone() without a sign; to see the call come, the mission counts one
  // enemy from here on, which it reports as done.
  mission->mission = Mission::Mission3;
  mission->enemiesToKill = 1;

  // Controls used out of turn are no step: the swing, the boom, the camera, the map, pause.
  ASSERT_NO_FATAL_FAILURE(use_controls(false));
  EXPECT_EQ(hints(), shown_only(0));
  EXPECT_EQ(tutorial().count, 0);

  const Step steps[] = {
      {"the steering knob dragged", [&] { drag_steering(); }},
      {"J held", [&] { key(SDLK_j, true); }},
      {"the right stick up", [&] { engine.input().set_axis(kPad, "ExcvatorArm", 1.0f); }},
      {"ARM out held on screen", [&] { hold(kArmPanel + "/Arm/Plus"); }},
      {"the bucket on a dig spot",
       [&] {
         touch(kTrack, "/Levels/Level 1/DigSpot1");  // the tracks driving over a spot dig nothing
         frames(1);
         EXPECT_EQ(hints(), shown_only(4)) << "only the bucket counts";
         touch(kBucket, "/Levels/Level 1/DigSpot3");
       }},
      {"the bucket over the dump place", [&] { touch(kBucket, "/Levels/Level 1/DumpPlace"); }},
      {"a drag on the free screen",
       [&] {
         const glm::vec2 from = ui.screen_size() * glm::vec2(0.5f, 0.3f);
         ASSERT_TRUE(ui.free_at(from));
         ui.pointer_down(3, from);
         frames(1);
         ui.pointer_move(3, from + glm::vec2(60.0f, 0.0f));
         frames(1);
         ui.pointer_up(3, from + glm::vec2(60.0f, 0.0f));
       }},
      {"a tap on the map", [&] { ui.tap(minimap_on(ui.screen_size()).center()); }},
      {"Escape", [&] { ui.hotkey("Escape"); }},
  };
  ASSERT_NO_FATAL_FAILURE(close_each_hint(steps));
  std::vector<int> traced;
  for (const auto& ev : trace.of("hint")) traced.push_back(ev.at("step").get<int>());
  EXPECT_EQ(traced, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "one trace event per closed hint, in order";

  // Paused by the last step: the second's wait waits for the game to go on, then the series is
  // over; the mission is told, and nothing fails.
  ASSERT_TRUE(on("/Canvas/pnPause"));
  gw::test::run_for(engine, 2.0);
  EXPECT_EQ(hints(), shown_only(-1));
  EXPECT_FALSE(log.contains("Mission DOne"));
  ASSERT_TRUE(component<gw::Button>("/Canvas/pnPause/btnResume").click());
  gw::test::run_for(engine, 0.9);
  EXPECT_FALSE(log.contains("Mission DOne")) << "a second of play after the last step";
  gw::test::run_for(engine, 0.2);
  EXPECT_EQ(log.count("Mission DOne"), 1);
  EXPECT_EQ(hints(), shown_only(-1)) << "no tenth hint";
  EXPECT_EQ(tutorial().count, kCount);
  EXPECT_FALSE(game().isOver);
  EXPECT_FALSE(on("/Canvas/pnGameOver"));

  dig_until_complete(1);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 2);
  EXPECT_EQ(hints(), shown_only(-1));
}

// A player with keys and no mouse finishes the series too: every card, the map's included, has
// a key (the pad's Back sends the map's).
TEST_F(CareerTutorial, EveryHintClosesByKeysAlone) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  auto press = [&](SDL_Keycode k) {
    key(k, true);
    ui.handle_event(key_event(k, true));
  };
  const Step steps[] = {
      {"W held", [&] { press(SDLK_w); }},
      {"J held", [&] { press(SDLK_j); }},
      {"I held", [&] { press(SDLK_i); }},
      {"O held", [&] { press(SDLK_o); }},
      {"the bucket on a dig spot", [&] { touch(kBucket, "/Levels/Level 1/DigSpot3"); }},
      {"the bucket over the dump place", [&] { touch(kBucket, "/Levels/Level 1/DumpPlace"); }},
      {"Right held", [&] { press(SDLK_RIGHT); }},
      {"Tab", [&] { press(SDLK_TAB); }},
      {"Escape", [&] { press(SDLK_ESCAPE); }},
  };
  ASSERT_NO_FATAL_FAILURE(close_each_hint(steps));
  EXPECT_TRUE(on("/Canvas/pnPause"));
}

TEST_F(CareerTutorial, ControlsHeldWhenTheirHintComesUpCountOnlyWhenUsedAgain) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  drag_steering();
  frames(1);
  let_go_fingers();
  key(SDLK_j, true);  // the swing, held through the second before its hint
  gw::test::run_for(engine, 1.5);
  ASSERT_EQ(hints(), shown_only(1));
  EXPECT_EQ(tutorial().count, 1);
  key(SDLK_j, false);
  frames(1);
  EXPECT_EQ(hints(), shown_only(1));
  hold(kArmPanel + "/SwingRight");  // the same axis, on screen this time
  frames(1);
  EXPECT_EQ(hints(), shown_only(-1));
  EXPECT_EQ(tutorial().count, 2);
}

TEST_F(CareerTutorial, OnLevelTwoNoHintShowsAndTheLevelStillEndsByDigging) {
  ASSERT_NO_FATAL_FAILURE(start(2));
  for (const auto& e : gw::UiLayout::build(engine, ui.screen_size()))
    EXPECT_FALSE(e.object->is_descendant_of(obj(kTutorial))) << e.object->path() << " is on screen";
  EXPECT_EQ(hints(), shown_only(-1));
  EXPECT_FALSE(obj(kTutorial).active_in_hierarchy());
  EXPECT_EQ(engine.find_component<MissionAI>(), nullptr) << "level 1's mission stays off";

  ASSERT_NO_FATAL_FAILURE(use_controls(true));
  gw::test::run_for(engine, 1.5);
  EXPECT_EQ(hints(), shown_only(-1));
  EXPECT_FALSE(log.contains("First Click")) << "no control reached the tutorial";

  log.clear();
  dig_until_complete(2);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 3);
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("no component"), std::string::npos) << line;
}

// Where each card goes, and what it must point at: the controls it teaches (none for the work
// on the site and the camera, which have no control on screen).
struct Card {
  const char* hint;
  std::vector<std::string> teaches;  // paths; "minimap" for the map drawn by the renderer
};

TEST_F(CareerTutorial, CardsAreReadableOnScreenAndPointAtTheirControlsWithoutCoveringAny) {
  const std::vector<Card> cards = {
      {"Hint1 Drive",
       {kDrivePanel + "/Steering", kDrivePanel + "/Brake", kDrivePanel + "/Gas", kDrivePanel + "/Reverse"}},
      {"Hint2 Swing", {kArmPanel + "/SwingLeft", kArmPanel + "/SwingRight"}},
      {"Hint3 Boom", {kArmPanel + "/Boom/Plus", kArmPanel + "/Boom/Minus"}},
      {"Hint4 Arm", {kArmPanel + "/Arm/Plus", kArmPanel + "/Arm/Minus"}},
      {"Hint5 Dig", {}},
      {"Hint6 Dump", {}},
      {"Hint7 Camera", {}},
      {"Hint8 Map", {"minimap"}},
      {"Hint9 Pause", {kPlay + "/btnPause"}},
  };
  ASSERT_EQ(cards.size(), static_cast<std::size_t>(kCount));
  ASSERT_NO_FATAL_FAILURE(start(1));
  for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(960, 540)}) {
    const float scale = screen.y / 720.0f;
    ui.set_screen_size(screen);
    for (const Card& card : cards) {
      SCOPED_TRACE(std::string(card.hint) + " at " + std::to_string(int(screen.x)) + "x" +
                   std::to_string(int(screen.y)));
      for (const char* h : kHints) obj(kTutorial + "/" + h).set_active(std::string(h) == card.hint);
      const gw::SceneObject& shown = obj(kTutorial + "/" + card.hint);
      std::vector<gw::UiLayout::Element> mine, controls;
      gw::UiRect popup{}, objective{};
      for (const auto& e : gw::UiLayout::build(engine, screen)) {
        if (e.object == &shown || e.object->is_descendant_of(shown)) mine.push_back(e);
        else if ((e.button || e.axis_button || e.joystick) && !e.object->is_descendant_of(obj(kTutorial)))
          controls.push_back(e);
        if (e.object->path() == "/Canvas/Popup") popup = e.rect;
        if (e.object->path() == kPlay + "/Objective") objective = e.rect;
      }
      ASSERT_GT(objective.size().x, 0.0f) << "the objective line is up";
      ASSERT_FALSE(mine.empty());
      const gw::UiRect map = minimap_on(screen);
      std::vector<gw::UiRect> taught;
      for (const std::string& p : card.teaches) taught.push_back(p == "minimap" ? map : *ui.rect_of(obj(p)));
      int arrows = 0;
      for (const auto& e : mine) {
        const gw::UiRect& r = e.rect;
        EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y) << e.object->path();
        for (const auto& c : controls)
          EXPECT_FALSE(overlap(r, c.rect)) << e.object->path() << " covers " << c.object->path();
        EXPECT_FALSE(overlap(r, map)) << e.object->path() << " covers the map";
        EXPECT_FALSE(overlap(r, popup)) << e.object->path() << " lies under the instruction pop-up";
        EXPECT_FALSE(overlap(r, objective)) << e.object->path() << " covers the objective line";
        EXPECT_FALSE(e.tap_target()) << e.object->path() << " would swallow taps";
        if (e.text) {
          EXPECT_GE(e.text->size * scale, 15.0f) << e.object->path() << " too small to read";
        }
        if (e.object->name().rfind("Arrow", 0) != 0) continue;
        ++arrows;
        // An arrow sits straight above or below one of the controls it points at, or level with it
        // just beside it.
        const glm::vec2 at = r.center();
        bool lined_up = false;
        for (const gw::UiRect& t : taught) {
          const bool beside = std::min(std::abs(at.x - t.max.x), std::abs(at.x - t.min.x)) < 60.0f * scale;
          lined_up = lined_up || (at.x >= t.min.x && at.x <= t.max.x) || (at.y >= t.min.y && at.y <= t.max.y && beside);
        }
        EXPECT_TRUE(lined_up) << e.object->path() << " points at none of its controls";
      }
      EXPECT_EQ(arrows > 0, !card.teaches.empty()) << "an arrow where there is a control to point at";
    }
  }
}

}  // namespace
