// The small HUD scripts of a game scene: the level-1 tutorial's hint series, the level
// countdown, the briefing panel and the speed keys.
#include <array>

#include "game_flow/key_press_paused.hpp"
#include "game_flow/mission_ui.hpp"
#include "game_flow/timer.hpp"
#include "game_flow/tutorial.hpp"
#include "level_end_scene.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "tasks/pipeline/mission_ai.hpp"

namespace {

// The tutorial's handler names in the order the series accepts them. Entry i closes hint i and
// raises the count from i to i + 1, so the order here must match the tutorial's own.
constexpr std::array<const char*, 9> kSteps = {"CharacterMove", "CharacterRotate", "PickUpCar",
                                               "GunAimSet",     "ShootFire",       "PlayerHealth",
                                               "MissionHelp",   "MissionKey",      "Radar"};

// Nine hint panels, all hidden in the scene, and a mission driver with one enemy left, so the
// end of the series shows as "Mission DOne" and the enemy count going to 0.
std::string tutorial_scene() {
  std::string hints;
  std::string list;
  for (int i = 0; i < 9; ++i) {
    const std::string n = std::to_string(i);
    hints += std::string(i ? ", " : "") + R"({"name": "Hint)" + n + R"(", "active": false})";
    list += std::string(i ? ", " : "") + "\"/Hints/Hint" + n + "\"";
  }
  return R"({"name": "Hints", "children": [)" + hints + R"(]},
    {"name": "Tutorial", "components": [{"type": "Tutorial", "tutorials": [)" +
         list + R"(]}]},
    {"name": "Enemy", "tag": "Soldier"},
    {"name": "Mission", "components": [{"type": "MissionAI", "mission": "Mission6"}]})";
}

// Starts small scenes written as JSON in place of a whole level, each with just the objects one
// script needs. Time is moved with to(), which takes the time since the scene started and not a
// step, so successive calls in a test must grow. It goes on counting while the game is frozen.
class Hud : public gw::test::SnippetFixture {
protected:
  Tutorial& tutorial() { return *obj("/Tutorial").get_component<Tutorial>(); }
  // Which hints are up, as a string of nine 0/1 so a failure shows the whole series.
  std::string hints() {
    std::string s;
    for (int i = 0; i < 9; ++i) s += on("/Hints/Hint" + std::to_string(i)) ? '1' : '0';
    return s;
  }
  // Calls the tutorial's method by name, as a button would. The assertion is about the method
  // being there, not about the step being accepted; a step out of order passes here and shows only
  // in the count.
  void press(const char* step) { ASSERT_TRUE(tutorial().call(step)) << step; }
};

// The expected picture for hints(): shown_only(1) is "010000000". An index outside 0 to 8, such as
// -1, gives nine zeros, meaning that no hint is up.
std::string shown_only(int i) {
  std::string s(9, '0');
  if (i >= 0 && i < 9) s[static_cast<std::size_t>(i)] = '1';
  return s;
}

}  // namespace

// ---- Tutorial ----

TEST_F(Hud, TheTutorialWalksThroughNineHintsAndThenEndsTheMission) {
  store_progress(1, 1);
  ASSERT_NO_FATAL_FAILURE(start(tutorial_scene()));
  EXPECT_EQ(hints(), shown_only(0));
  EXPECT_EQ(tutorial().count, 0);
  double t = 0;
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(kSteps[static_cast<std::size_t>(i)]);
    press(kSteps[static_cast<std::size_t>(i)]);
    EXPECT_EQ(hints(), shown_only(-1)) << "the hint closes at once";
    EXPECT_EQ(tutorial().count, i + 1);
    // Each press starts a wait of one second, checked at 0.95 s and 1.05 s. The next press follows
    // at once, so press i happens at i times 1.05 s.
    to(t + 0.95);
    EXPECT_EQ(hints(), shown_only(-1)) << "the next one waits a second";
    to(t + 1.05);
    t += 1.05;
    // The ninth press has no hint to bring up. When its wait is over the mission ends instead,
    // which the checks after the loop look at.
    if (i < 8) {
      EXPECT_EQ(hints(), shown_only(i + 1));
      EXPECT_FALSE(log.contains("Mission DOne"));
    }
  }
  EXPECT_EQ(hints(), shown_only(-1)) << "no tenth hint";
  EXPECT_EQ(log.count("Mission DOne"), 1);
  // The scene has one enemy, so ending the mission takes this count from 1 to 0.
  EXPECT_EQ(obj("/Mission").get_component<MissionAI>()->enemiesToKill, 0);
  EXPECT_TRUE(log.contains("First Click1"));
  // Leaves time for a second ending to show up, should one still be waiting.
  to(t + 5);
  EXPECT_EQ(log.count("Mission DOne"), 1);
}

TEST_F(Hud, TutorialStepsOnlyCountInOrderAndOnLevelOne) {
  struct Case {
    int level;
    std::vector<const char*> pressed;
    int count_after;
    int shown_after;  // the hint up a second later
  };
  const Case cases[] = {
      {2, {"CharacterMove"}, 0, 0},  // hint 0 stays up on other levels
      {2, {"CharacterMove", "CharacterRotate", "Radar"}, 0, 0},
      {1, {"PickUpCar"}, 0, 0},                       // out of order: nothing
      {1, {"CharacterMove", "CharacterMove"}, 1, 1},  // a step taken twice counts once
      {1, {"CharacterMove", "PickUpCar"}, 1, 1},
      {1, {"CharacterMove", "CharacterRotate"}, 2, 2},  // quick hands skip a hint's wait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.pressed.size() << " presses");
    store_progress(c.level, 5);
    log.clear();
    ASSERT_NO_FATAL_FAILURE(start(tutorial_scene()));
    // No time passes between the presses, so they all fall within the first one's wait. With
    // CharacterMove and CharacterRotate two waits are running, and a second later only hint 2 may
    // be up.
    for (const char* step : c.pressed) press(step);
    EXPECT_EQ(tutorial().count, c.count_after);
    to(1.1);
    EXPECT_EQ(hints(), shown_only(c.shown_after));
    // Expects the log line exactly when CharacterMove came first. On level 2 it reads "First
    // Click2" although the count stays 0; starting with PickUpCar writes none.
    EXPECT_EQ(log.contains("First Click" + std::to_string(c.level)), std::string(c.pressed.front()) == "CharacterMove")
        << "the first step logs the level whatever happens next";
  }
}

TEST_F(Hud, QuickLastStepsStillEndTheMissionOnce) {
  store_progress(1, 1);
  ASSERT_NO_FATAL_FAILURE(start(tutorial_scene()));
  // Takes the first seven steps at normal pace, up to 7.35 s, which leaves hint 7 up and two steps
  // to go.
  for (std::size_t i = 0; i < 7; ++i) {
    press(kSteps[i]);
    to(static_cast<double>(i + 1) * 1.05);
  }
  press("MissionKey");
  press("Radar");  // before hint 8 has come up
  EXPECT_EQ(tutorial().count, 9);
  // Well past both waits started by the last two presses. The earlier one must not bring up hint
  // 8, whose step is already done, nor may the two end the mission twice.
  to(7 * 1.05 + 3);
  EXPECT_EQ(hints(), shown_only(-1));
  EXPECT_EQ(log.count("Mission DOne"), 1);
  EXPECT_EQ(obj("/Mission").get_component<MissionAI>()->enemiesToKill, 0);
}

TEST_F(Hud, TheNextHintWaitsForGameTime) {
  store_progress(1, 1);
  ASSERT_NO_FATAL_FAILURE(start(tutorial_scene()));
  press("CharacterMove");
  // Freezes the wait just after it began. It still needs its full second after time runs again at
  // 5 s, so the hint is up by 6.1 s.
  engine.time().set_time_scale(0);
  to(5);
  EXPECT_EQ(hints(), shown_only(-1));
  engine.time().set_time_scale(1);
  to(6.1);
  EXPECT_EQ(hints(), shown_only(1));
}

// ---- Timer ----

namespace {
// The game manager is part of the scene because the timer fails the level through it. The text
// sits under an inactive parent, since it is the parent that the timer switches on at scene start.
std::string timer_scene(int seconds) {
  return gw::test::game_manager_objects() + R"(,
    {"name": "TimerDisplay", "active": false, "children": [{"name": "Seconds", "components": [{"type": "Text"}]}]},
    {"name": "Timer", "components": [{"type": "Timer", "time": )" +
         std::to_string(seconds) + R"(, "timeTxt": "/TimerDisplay/Seconds"}]})";
}
}  // namespace

TEST_F(Hud, TheTimerCountsDownEverySecondAndFailsTheLevelOnTheTickAfterZero) {
  ASSERT_NO_FATAL_FAILURE(start(timer_scene(3)));
  EXPECT_TRUE(on("/TimerDisplay")) << "the display comes on at scene start";
  EXPECT_TRUE(obj("/Timer").get_component<Timer>()->is_invoking("UpdateTime"));
  // The text stays empty until the first tick at one second, which shows 2 and not 3. From 3 the
  // ticks give 2, 1 and 0, and the fourth, at four seconds, fails the level.
  const std::pair<double, const char*> shown[] = {{0.95, ""}, {1.05, "2"}, {2.05, "1"}, {3.05, "0"}};
  for (const auto& [t, expect] : shown) {
    to(t);
    EXPECT_EQ(text("/TimerDisplay/Seconds"), expect) << t;
  }
  EXPECT_FALSE(failed()) << "reaching zero is not yet the end";
  to(3.95);
  EXPECT_FALSE(failed());
  to(4.05);
  EXPECT_EQ(text("/TimerDisplay/Seconds"), "0");
  EXPECT_TRUE(failed());
  // Four more ticks pass here, and the count must stay at 0.
  to(8.05);
  EXPECT_EQ(text("/TimerDisplay/Seconds"), "0");
  EXPECT_EQ(obj("/Timer").get_component<Timer>()->time, 0);
  EXPECT_EQ(log.count("Game Over Fun"), 1) << "later ticks ask again; the game manager acts once";
  EXPECT_EQ(trace.of("game_over").size(), 1u);
}

TEST_F(Hud, ATimerThatStartsRunOutFailsAtTheFirstTick) {
  // Neither start value leaves anything to count, so the first tick already fails the level, and
  // -5 is brought up to 0 both in the text and in the field.
  for (const int seconds : {0, -5}) {
    SCOPED_TRACE(seconds);
    ASSERT_NO_FATAL_FAILURE(start(timer_scene(seconds)));
    to(0.95);
    EXPECT_FALSE(failed());
    to(1.05);
    EXPECT_TRUE(failed());
    EXPECT_EQ(text("/TimerDisplay/Seconds"), "0") << "never a count below zero";
    EXPECT_EQ(obj("/Timer").get_component<Timer>()->time, 0);
  }
}

TEST_F(Hud, TheTimerStandsStillWhileTheGameIsFrozen) {
  ASSERT_NO_FATAL_FAILURE(start(timer_scene(2)));
  engine.time().set_time_scale(0);
  to(30);
  EXPECT_EQ(text("/TimerDisplay/Seconds"), "");
  engine.time().set_time_scale(1);
  // Thirty frozen seconds bring no tick. The first comes after one second of running time, so 2
  // becomes 1 just before 31.05 s.
  to(31.05);
  EXPECT_EQ(text("/TimerDisplay/Seconds"), "1");
}

// ---- Briefing panel ----

namespace {
// Both buttons call the briefing object by handler name. The panel starts hidden and has a text of
// its own, which makes it visible whether a mission text has replaced it. There are four missions,
// for levels 1 to 4.
std::string briefing_scene() {
  return R"(
    {"name": "Canvas", "children": [
      {"name": "panelMission", "active": false, "children": [
        {"name": "Text", "components": [{"type": "Text", "text": "briefing"}]},
        {"name": "btnClose", "components": [{"type": "Button", "target": "/Briefing", "on_click": "btnCloseBriefing"}]}]},
      {"name": "btnOpen", "components": [{"type": "Button", "target": "/Briefing", "on_click": "btnOpenBriefing"}]}]},
    {"name": "Briefing", "components": [{"type": "MissionUI", "txtMission": "/Canvas/panelMission/Text",
      "panelMission": "/Canvas/panelMission",
      "missions": ["Dig the trench", "Lay the pipe", "Fill the trench", "Roll the road"]}]})";
}
}  // namespace

TEST_F(Hud, TheBriefingFreezesTheGameUntilItIsClosed) {
  // Level 4 takes the fourth and last entry, so a list position that is off by one would show
  // here.
  store_progress(4, 4);
  ASSERT_NO_FATAL_FAILURE(start(briefing_scene()));
  EXPECT_TRUE(on("/Canvas/panelMission"));
  EXPECT_EQ(text("/Canvas/panelMission/Text"), "Roll the road");
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
  const double game = engine.time().game_time();
  to(10);
  // Compared exactly: with a time scale of 0 nothing at all is added to the game time, however
  // many frames run.
  EXPECT_EQ(engine.time().game_time(), game) << "the level waits behind the briefing";
  ASSERT_TRUE(obj("/Canvas/panelMission/btnClose").get_component<gw::Button>()->click());
  EXPECT_FALSE(on("/Canvas/panelMission"));
  EXPECT_EQ(engine.time().time_scale(), 1.0f);
  ASSERT_TRUE(obj("/Canvas/btnOpen").get_component<gw::Button>()->click());
  EXPECT_TRUE(on("/Canvas/panelMission"));
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
  EXPECT_EQ(text("/Canvas/panelMission/Text"), "Roll the road");
}

TEST_F(Hud, ALevelWithoutABriefingKeepsThePanelsOwnText) {
  // One level below the list, one just past its four entries and one far beyond. None has a
  // mission text, but the panel still opens and the game still freezes.
  for (const int level : {0, 5, 30}) {
    SCOPED_TRACE(level);
    store_progress(level, 1);
    ASSERT_NO_FATAL_FAILURE(start(briefing_scene()));
    EXPECT_TRUE(on("/Canvas/panelMission"));
    EXPECT_EQ(text("/Canvas/panelMission/Text"), "briefing");
    EXPECT_EQ(engine.time().time_scale(), 0.0f);
  }
}

// ---- Speed keys ----

TEST_F(Hud, SpeedKeysSetTheGameSpeedFirstListedKeyFirst) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> frames;  // keys pressed in each frame
    float scale;
    int fast_key = '0';
  };
  // Only the scale after the last frame is checked. When two keys arrive together 8 wins over 9
  // and 7 wins over 0, although the winner is fed in second both times.
  const Case cases[] = {
      {"8 then 0", {{'8'}, {'0'}}, 1.0f},
      {"8", {{'8'}}, 0.05f},
      {"9", {{'9'}}, 0.3f},
      {"7", {{'7'}}, 0.0f},
      {"7 then 0: a frozen game comes back", {{'7'}, {}, {'0'}}, 1.0f},
      {"9 and 8 in one frame", {{'9', '8'}}, 0.05f},
      {"0 and 7 in one frame", {{'0', '7'}}, 0.0f},
      {"9 then unused keys", {{'9'}, {'5'}, {'a'}}, 0.3f},
      {"the key codes are the scene's: 'f' is fast", {{'8'}, {'f'}}, 1.0f, 'f'},
      {"and then 0 is just a key", {{'8'}, {'0'}}, 0.05f, 'f'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.input().reset();
    // With the usual key the field is left out, so the component's own default is tested.
    // Otherwise the key goes into the scene as its character code, 102 for 'f'.
    const std::string fast = c.fast_key == '0' ? "" : ", \"motionFast\": " + std::to_string(c.fast_key);
    ASSERT_NO_FATAL_FAILURE(start(R"({"name": "Keys", "components": [{"type": "KeyPressPaused")" + fast + "}]}"));
    for (const auto& keys : c.frames) {
      // All keys of an entry go down before one shared frame and come up before the next, so every
      // entry takes two frames. An empty entry is two frames without a key.
      for (int k : keys) engine.input().key_event(k, true);
      engine.frame(gw::test::kFrame);
      for (int k : keys) engine.input().key_event(k, false);
      engine.frame(gw::test::kFrame);
    }
    EXPECT_FLOAT_EQ(engine.time().time_scale(), c.scale);
  }
  // Leaves no key state behind for the next test.
  engine.input().reset();
}

// ---- What the scene checker asks of them ----

TEST_F(Hud, TheCheckerFindsMissingHintsAndDisplays) {
  struct Case {
    std::string objects;
    const char* problem;  // empty: none
  };
  // The first three entries are the scenes used by the tests above, which must pass the checker
  // without a problem. The others each leave out something a script needs at scene start, such as
  // the parent the timer switches on.
  const Case cases[] = {
      {tutorial_scene(), ""},
      {timer_scene(60), ""},
      {briefing_scene(), ""},
      {R"({"name": "H", "children": [{"name": "A"}]},
          {"name": "T", "components": [{"type": "Tutorial", "tutorials": ["/H/A", "/H/A"]}]})",
       "/T: Tutorial: tutorials needs 9 hint panels, has 2"},
      {R"({"name": "Seconds", "components": [{"type": "Text"}]},
          {"name": "T", "components": [{"type": "Timer", "timeTxt": "/Seconds"}]})",
       "/T: Timer: timeTxt needs a parent (the timer display)"},
      {R"({"name": "T", "components": [{"type": "Timer"}]})", "/T: Timer: timeTxt is not set"},
      {R"({"name": "B", "components": [{"type": "MissionUI"}]})", "/B: MissionUI: txtMission is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // No frame is run after the load, so the checker sees the scene as written, before any script
    // has started.
    ASSERT_TRUE(engine.load_scene_json("{\"objects\": [" + c.objects + "]}"));
    const auto problems = gw::check_scene(engine);
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      // Looks for the exact message anywhere in the list, so further problems found in the same
      // scene do not matter.
      EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
          << (problems.empty() ? std::string("no problems") : problems.front());
    }
  }
}
