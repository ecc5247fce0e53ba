// Choosing a mode and a level: locks from the highest open level, the locked modes' messages,
// and the choice stored before the loading screen.
#include "game_flow/level_selection.hpp"
#include "game_flow/modeonof.hpp"
#include "game_test_support.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

namespace {

// Opens the level selection of either title with a chosen highest open level, then finds buttons
// and panels by their scene path. A test calls open() first, since the other helpers look into the
// scene it loads.
class Selection : public gw::test::GameFixture {
protected:
  // Progress is stored before the load, so the scene starts up with it. If the load fails, the
  // assertion returns before the frame is run.
  void open(const std::string& title, int unlock) {
    store_progress(1, unlock);
    ASSERT_NO_FATAL_FAILURE(load(title, "LevelSelection"));
    engine.frame(gw::test::kFrame);
  }
  // The component is dereferenced without a check, so the path must name an object that carries a
  // Button.
  gw::Button& button(const std::string& path) { return *obj(path).get_component<gw::Button>(); }
  // Levels are numbered straight on through the modes, five to a mode. Taking one off before
  // dividing keeps a mode's last level in it: level 5 gives 4 / 5 + 1 = 1, so Mode1Levels/Level5,
  // and level 6 gives 5 / 5 + 1 = 2, so Mode2Levels/Level6.
  std::string level(int n) {
    return "/Canvas/Mode" + std::to_string((n - 1) / 5 + 1) + "Levels/Level" + std::to_string(n);
  }
  bool on(const std::string& path) { return obj(path).active_self(); }
};

}  // namespace

TEST_F(Selection, BothSelectionScenesPassTheChecker) {
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    ASSERT_NO_FATAL_FAILURE(load(title, "LevelSelection"));
    const auto problems = gw::check_scene(engine);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST_F(Selection, LevelButtonsOpenUpToTheHighestOpenLevel) {
  // Just the first level, the first level of the second mode, and the whole title.
  for (const int unlock : {1, 6, 20}) {
    SCOPED_TRACE(unlock);
    open("career", unlock);
    for (int n = 1; n <= 20; ++n) {
      const bool open_level = n <= unlock;
      EXPECT_EQ(button(level(n)).enabled(), open_level) << n;
      gw::SceneObject* lock = obj(level(n)).find_child("lock");
      EXPECT_EQ(lock->active_self(), !open_level) << n;
      if (!open_level) {
        EXPECT_EQ(lock->get_component<gw::Image>()->sprite, "lock");
      }
    }
    EXPECT_EQ(engine.time().time_scale(), 1.0f);
  }
  // Asserted rather than expected, because back() on an empty list is undefined. The trace runs on
  // through the three loads, so back() is the ad event of the latest one.
  ASSERT_FALSE(trace.of("ad").empty());
  EXPECT_EQ(trace.of("ad").back()["rotation"], 0);
}

// A mode opens once the highest open level reaches its first level: 6 for the second mode, 11 for
// the third, 16 for the fourth. Unlocks 5 and 6 stand on either side of the first of these limits.
TEST_F(Selection, ModesOpenWithTheirFirstLevelAndNeverCloseAgain) {
  struct Case {
    int unlock;
    bool two, three, four;
  };
  for (const Case c : {Case{1, false, false, false}, Case{5, false, false, false}, Case{6, true, false, false},
                       Case{11, true, true, false}, Case{16, true, true, true}, Case{20, true, true, true}}) {
    SCOPED_TRACE(c.unlock);
    open("career", c.unlock);
    EXPECT_TRUE(button("/Canvas/ModeSelection/Mode1").interactable);
    EXPECT_EQ(button("/Canvas/ModeSelection/Mode2").interactable, c.two);
    EXPECT_EQ(button("/Canvas/ModeSelection/Mode3").interactable, c.three);
    EXPECT_EQ(button("/Canvas/ModeSelection/Mode4").interactable, c.four);
    EXPECT_EQ(on("/Canvas/ModeSelection/Mode2/Lock"), !c.two);
    EXPECT_EQ(on("/Canvas/ModeSelection/Mode3/Lock"), !c.three);
    EXPECT_EQ(on("/Canvas/ModeSelection/Mode4/Lock"), !c.four);
  }
  // Opened buttons stay open even if the stored level were lowered while the scene is up.
  Preferences::Instance().LevelUnlock(1);
  // The scene is still the one opened with 20. The frame gives its components a chance to react to
  // the lowered level before Mode4 is checked.
  engine.frame(gw::test::kFrame);
  EXPECT_TRUE(button("/Canvas/ModeSelection/Mode4").interactable);
}

// With unlock 1 the second, third and fourth modes are locked. The mode's own button refuses the
// click, while its Lock child is a button too and brings up the message.
TEST_F(Selection, ALockedModeSaysWhichModeToFinishForFiveSecondsOfRealTime) {
  struct Case {
    const char* lock;
    const char* message;
  };
  // The texts are compared character for character, spaces at the ends included, so a change in
  // the game's wording must be made here as well.
  const Case cases[] = {{"Mode2", "First Complete Excavator Mode to unlock this mode  "},
                        {"Mode3", " Frist Complete Jaw Excavator Mode to unlock this mode"},
                        {"Mode4", "First Complete planner Excavator Mode to unlock this mode "}};
  open("career", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    EXPECT_FALSE(button(std::string("/Canvas/ModeSelection/") + c.lock).click()) << "a locked mode ignores taps";
    EXPECT_TRUE(button(std::string("/Canvas/ModeSelection/") + c.lock + "/Lock").click());
    EXPECT_EQ(trace.of("popup").back()["text"], c.message);
    EXPECT_EQ(trace.of("popup").back()["seconds"], 5);
  }
  // With game time stopped, only a real-time countdown can still close the text. No frame ran
  // between the three messages, so 5.1 seconds is past the last one's time too.
  engine.time().set_time_scale(0);
  gw::test::run_for(engine, 5.1);
  EXPECT_FALSE(on("/Canvas/Popup/Text"));
}

TEST_F(Selection, ChoosingALevelStoresItThenLoadsNextFrame) {
  // Unlock 8 opens the second mode as far as its third level: 7 can be chosen and 9 is the first
  // one refused.
  open("career", 8);
  EXPECT_TRUE(button("/Canvas/ModeSelection/Mode2").click());
  EXPECT_FALSE(on("/Canvas/ModeSelection"));
  EXPECT_TRUE(on("/Canvas/Mode2Levels"));
  EXPECT_FALSE(button(level(9)).click()) << "level 9 is locked";
  EXPECT_TRUE(button(level(7)).click());
  // The click itself stores the level, so the choice is already there when the loading screen
  // comes up.
  EXPECT_EQ(Preferences::Instance().Level(), 7);
  EXPECT_FALSE(engine.load_pending()) << "the load waits for the next frame";
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.scene_name(), "LoadingScene");
}

// Calls the mode methods directly, so one level panel can be opened while another is still up. The
// newly opened panel must close the other, without a step back to the modes.
TEST_F(Selection, ModePanelsSwitchAndBackClosesEveryLevelPanel) {
  open("pipeline", 10);
  auto* sel = engine.find_component<LevelSelection>();
  sel->NewPipelineMode();
  EXPECT_FALSE(on("/Canvas/ModeSelection"));
  EXPECT_TRUE(on("/Canvas/Mode2Levels"));
  EXPECT_FALSE(on("/Canvas/Mode1Levels"));
  sel->RepairMode();
  EXPECT_TRUE(on("/Canvas/Mode1Levels"));
  EXPECT_FALSE(on("/Canvas/Mode2Levels"));
  EXPECT_TRUE(button("/Canvas/Mode1Levels/btnBack").click());
  EXPECT_TRUE(on("/Canvas/ModeSelection"));
  EXPECT_FALSE(on("/Canvas/Mode1Levels"));
  EXPECT_FALSE(on("/Canvas/Mode2Levels"));

  open("career", 20);
  // open() has loaded a new scene, so the component is looked up again; the earlier pointer
  // belonged to the scene before it.
  sel = engine.find_component<LevelSelection>();
  sel->Mode4();
  EXPECT_TRUE(on("/Canvas/Mode4Levels"));
  sel->Mode3();
  EXPECT_TRUE(on("/Canvas/Mode3Levels"));
  EXPECT_FALSE(on("/Canvas/Mode4Levels"));
  sel->ModeBack();
  for (int m = 1; m <= 4; ++m) EXPECT_FALSE(on("/Canvas/Mode" + std::to_string(m) + "Levels")) << m;
  EXPECT_TRUE(on("/Canvas/ModeSelection"));
  EXPECT_TRUE(button("/Canvas/ModeSelection/btnBack").click());
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.scene_name(), "MainMenu");
}

// A handler is a method name, optionally followed by one integer in parentheses; a bare name gets
// the argument 0. Anything malformed gives no handler at all rather than a partly read one.
TEST(ButtonHandlers, ParseNamesWithAnOptionalBoundInteger) {
  struct Case {
    const char* text;
    bool ok;
    const char* method;
    int argument;
  };
  // The refused texts are an unclosed parenthesis, a missing number, letters for a number, a
  // character after the closing parenthesis, a missing name, an empty text and a number too large
  // for a 32-bit int.
  for (const Case c : {Case{"btn_Play", true, "btn_Play", 0}, Case{"btnSelectLevel(7)", true, "btnSelectLevel", 7},
                       Case{"x(-3)", true, "x", -3}, Case{"x(", false, "", 0}, Case{"x(7", false, "", 0},
                       Case{"x(a)", false, "", 0}, Case{"x(7))", false, "", 0}, Case{"(7)", false, "", 0},
                       Case{"", false, "", 0}, Case{"x(99999999999)", false, "", 0}}) {
    SCOPED_TRACE(c.text);
    const auto h = gw::Button::parse(c.text);
    // Stops the test on a mismatch, so the handler below is not dereferenced when parse returned
    // none.
    ASSERT_EQ(h.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(h->method, c.method);
      EXPECT_EQ(h->argument, c.argument);
    }
  }
}
