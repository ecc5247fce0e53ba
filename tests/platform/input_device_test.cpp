// The ways of playing as sources of the named axes: the on-screen arm panel, the keyboard and a
// gamepad each reach full deflection (a machine's joint moves only at exactly +1 or -1), and
// the keys the game documents are the keys it binds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game_test_support.hpp"
#include "platform/input/gamepad_feeder.hpp"
#include "platform/input/input.hpp"
#include "platform/input/keyboard_feeder.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "render/render_test_support.hpp"

namespace {

// Every named axis of the game, and whether it has a negative side.
const std::vector<std::pair<std::string, bool>> kAxes = {
    {"ExcvatorBody", true}, {"ExcvatorArm", true}, {"ExcvatorForeArm", true}, {"ExcvatorHand", true},
    {"Horizontal", true},   {"Vertical", true},    {"Fire1", true},           {"Throttle", true},
    {"Brake", false},       {"Steer", true}};

// The event starts zeroed, so its repeat field is 0 and it counts as a real press or release; a
// test that wants a repeat sets the field itself.
SDL_Event key_event(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}

// Base of the device tests. It puts the career title in force, so its bindings are there before a
// feeder is made, and resets the input before and after each test so that no held value passes
// from one to the next.
class Devices : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine.input().reset();
    // A fatal failure inside a helper returns from that helper alone; the macro makes it stop the
    // set-up as well.
    ASSERT_NO_FATAL_FAILURE(use_title("career"));
  }
  void TearDown() override {
    engine.input().reset();
    GameFixture::TearDown();
  }
  // Runs the frame first and reads afterwards, because what a source sets reaches axis() at the
  // next frame.
  float axis_after_frame(const std::string& name) {
    engine.frame(gw::test::kFrame);
    return engine.input().axis(name);
  }
};

// ---- Keyboard -----------------------------------------------------------------------------------

TEST_F(Devices, EveryAxisHasKeysForFullDeflectionBothWays) {
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    ASSERT_NO_FATAL_FAILURE(use_title(title));
    // Made anew for each title, after its bindings are in force, so no key state carries over from
    // the title before.
    gw::KeyboardFeeder keys(engine.input());
    for (const auto& [axis, two_sided] : kAxes) {
      SCOPED_TRACE(axis);
      // Collects what each key bound to this axis gives when held alone. The checks below look for
      // exactly 1 and exactly -1 among these values, so a key with a partial value neither helps
      // nor harms.
      std::vector<float> reached;
      for (const auto& b : engine.input().bindings().keys) {
        if (axis != b.axis) continue;
        keys.handle_event(key_event(SDL_GetKeyFromName(b.key.c_str()), true));
        reached.push_back(axis_after_frame(axis));
        keys.handle_event(key_event(SDL_GetKeyFromName(b.key.c_str()), false));
        EXPECT_EQ(axis_after_frame(axis), 0.0f) << b.key << " let go";
      }
      EXPECT_NE(std::find(reached.begin(), reached.end(), 1.0f), reached.end());
      // This holds in both directions: a two-sided axis must have a key for -1, and a one-sided
      // one, Brake, must have none.
      EXPECT_EQ(std::find(reached.begin(), reached.end(), -1.0f) != reached.end(), two_sided);
    }
  }
}

TEST_F(Devices, OppositeKeysCancelAndLosingTheFocusLetsGoOfEveryKey) {
  gw::KeyboardFeeder keys(engine.input());
  keys.handle_event(key_event(SDLK_i, true));
  keys.handle_event(key_event(SDLK_k, true));
  EXPECT_EQ(axis_after_frame("ExcvatorArm"), 0.0f);
  keys.handle_event(key_event(SDLK_k, false));
  EXPECT_EQ(axis_after_frame("ExcvatorArm"), -1.0f) << "I raises the boom";
  SDL_Event repeat = key_event(SDLK_i, false);
  repeat.key.repeat = 1;  // a repeat of a key is no news about it
  keys.handle_event(repeat);
  EXPECT_EQ(axis_after_frame("ExcvatorArm"), -1.0f);
  // A second key goes down just before the focus is lost, so letting go has to cover every held
  // key and not merely the first.
  keys.handle_event(key_event(SDLK_j, true));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  keys.handle_event(focus);
  EXPECT_EQ(axis_after_frame("ExcvatorArm"), 0.0f);
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), 0.0f);
}

// The key names as the README and the pause panel write them are SDL's own ("W", "Space",
// "PageUp"), each as a word of its own.
bool names_every_key(const gw::Bindings& bindings, const std::string& text, std::string* missing) {
  for (const auto& b : bindings.keys) {
    const std::string& name = b.key;
    // The key must stand with no letter on either side: "W" is found in "W/S" but not in "Write".
    // The match is case-sensitive, as SDL's names are.
    if (!std::regex_search(text, std::regex("(^|[^A-Za-z])" + name + "([^A-Za-z]|$)"))) {
      *missing = name + " (" + b.axis + ")";
      // The search ends at the first key not found. The output is written on this path alone, so
      // the caller may read it only after a false result.
      return false;
    }
  }
  return true;
}

// The two texts are held against different bindings: the README against the defaults, the panel
// against those in force, which a player may have changed.
TEST_F(Devices, TheReadmeAndThePausePanelNameEveryBoundKey) {
  std::ifstream in(std::string(GW_TEST_DIR) + "/../README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string text = readme.str();
  const std::size_t keys = text.find("## Keys");
  ASSERT_NE(keys, std::string::npos) << "README.md has a Keys section";
  std::string missing;
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    ASSERT_NO_FATAL_FAILURE(load(title));
    // The section runs from its heading to the next "## " at the start of a line. The search
    // starts one character in, past the start of the heading itself. With no later heading find
    // returns npos, and npos - keys is still a huge count, which substr cuts down to the end of
    // the text.
    EXPECT_TRUE(names_every_key(engine.input().default_bindings(),
                                text.substr(keys, text.find("\n## ", keys + 1) - keys), &missing))
        << "README lacks " << missing;
    std::string panel;
    // A std::function, because a lambda held in an auto variable could not call itself by name.
    std::function<void(const gw::SceneObject&)> walk = [&](const gw::SceneObject& o) {
      // The newline keeps neighbouring texts apart. Without it "W" and "Space" would join into
      // "WSpace", and neither would be found as a word.
      if (auto* t = o.get_component<gw::Text>()) panel += t->text + "\n";
      for (const auto& c : o.children()) walk(*c);
    };
    obj("/Canvas/pnPause").set_active(true);  // its key lists are filled in as it shows
    engine.frame(gw::test::kFrame);
    walk(obj("/Canvas/pnPause"));
    EXPECT_TRUE(names_every_key(engine.input().bindings(), panel, &missing)) << "the pause panel lacks " << missing;
  }
}

TEST_F(Devices, TheSpeedKeysArePressedForOneFrame) {
  GW_OPEN_TEST_WINDOW_OR_SKIP(w);
  engine.add_system(w.get());
  w->deliver_keys_to(engine.input());
  // Pumping first brings waiting events into SDL's queue, where the flush can drop them. Otherwise
  // events left from opening the window could mix with the keys pushed below.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (const SDL_Keycode k : {SDLK_0, SDLK_7, SDLK_8, SDLK_9}) {
    // Down and up are both queued before a single frame runs, so the press has to be seen although
    // the key is already up again when the frame ends.
    SDL_Event down = key_event(k, true), up = key_event(k, false);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
  }
  engine.frame(gw::test::kFrame);
  // These are the character codes of the digits: 48 is '0' and 55 to 57 are '7' to '9'.
  for (const int code : {48, 55, 56, 57}) EXPECT_TRUE(engine.input().key_pressed(code)) << code;
  engine.frame(gw::test::kFrame);
  for (const int code : {48, 55, 56, 57}) EXPECT_FALSE(engine.input().key_pressed(code)) << code;
  // The window is local to this test while the engine belongs to the fixture, so the engine must
  // let go of it before the body ends.
  engine.remove_system(w.get());
}

// ---- Gamepad ------------------------------------------------------------------------------------

class Gamepad : public Devices {
protected:
  void SetUp() override {
    Devices::SetUp();
    // Lets SDL report joystick input while no window of the program has the focus. It is set
    // before the subsystem starts, so that it is in place when SDL reads it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The virtual pad gets as many axes and buttons as SDL's controller layout has, so the
    // SDL_CONTROLLER_ numbers can be used directly as its raw indices in set().
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    // The feeder opens its own handle; this one is for setting the virtual pad's state.
    stick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(stick_, nullptr) << SDL_GetError();
    pad_ = std::make_unique<gw::GamepadFeeder>(engine.input());
    engine.add_system(pad_.get());
  }
  // This also runs when SetUp stopped half way or a test has already unplugged the pad, hence the
  // checks. The feeder leaves the engine before it is destroyed, and the handle is closed before
  // the device is detached.
  void TearDown() override {
    if (pad_) engine.remove_system(pad_.get());
    pad_.reset();
    if (stick_) SDL_JoystickClose(stick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Devices::TearDown();
  }
  // Sets the controller's axes (by SDL's game-controller axis numbers) and buttons, the rest at
  // rest: sticks centred, triggers out (the bottom of the raw range, which SDL reads as 0).
  void set(std::map<int, Sint16> axes, std::vector<int> buttons = {}) {
    // Every axis and button is written on each call, so nothing stays pressed from the previous
    // one.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
      const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      SDL_JoystickSetVirtualAxis(stick_, a, axes.count(a) ? axes[a] : (trigger ? Sint16(-32768) : Sint16(0)));
    }
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      SDL_JoystickSetVirtualButton(stick_, b, std::find(buttons.begin(), buttons.end(), b) != buttons.end());
    // The frame lets the feeder read the new state, so the named axes are up to date when set
    // returns.
    engine.frame(gw::test::kFrame);
  }

  // Stays -1 while no pad is attached, which TearDown takes as nothing to detach.
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
  std::unique_ptr<gw::GamepadFeeder> pad_;
};

TEST_F(Gamepad, SticksTriggersAndButtonsReachFullDeflection) {
  ASSERT_EQ(pad_->pads(), 1);
  struct Case {
    const char* name;
    std::map<int, Sint16> axes;
    std::vector<int> buttons;
    std::map<std::string, float> want;  // the axes not named read 0
  };
  const Sint16 kEnd = 32767, kOtherEnd = -32768;
  // SDL's vertical stick axes grow downwards, so the negative end is the stick pushed up. A raw
  // 6000 must read 0 and 29500 must already be full; 18022 lies between them and must come out at
  // about 0.5.
  const Case cases[] = {
      {"RightStickRight", {{SDL_CONTROLLER_AXIS_RIGHTX, kEnd}}, {}, {{"ExcvatorBody", 1}}},
      {"RightStickLeft", {{SDL_CONTROLLER_AXIS_RIGHTX, kOtherEnd}}, {}, {{"ExcvatorBody", -1}}},
      {"RightStickUpRaisesTheBoom", {{SDL_CONTROLLER_AXIS_RIGHTY, kOtherEnd}}, {}, {{"ExcvatorArm", -1}}},
      {"LeftStickDownPullsTheArmIn", {{SDL_CONTROLLER_AXIS_LEFTY, kEnd}}, {}, {{"ExcvatorForeArm", 1}}},
      {"ShortOfTheEndIsAlreadyFull", {{SDL_CONTROLLER_AXIS_RIGHTY, -29500}}, {}, {{"ExcvatorArm", -1}}},
      {"InsideTheDeadZoneIsNothing", {{SDL_CONTROLLER_AXIS_RIGHTX, 6000}, {SDL_CONTROLLER_AXIS_LEFTX, -6000}}, {}, {}},
      {"HalfWayIsPartial", {{SDL_CONTROLLER_AXIS_LEFTX, 18022}}, {}, {{"Steer", 0.5f}}},
      {"Shoulders", {}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, {{"ExcvatorHand", -1}}},
      {"BothShouldersCancel", {}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, {}},
      {"Triggers",
       {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kEnd}, {SDL_CONTROLLER_AXIS_TRIGGERLEFT, kEnd}},
       {},
       {{"Throttle", 1}, {"Brake", 1}}},
      {"BReverses", {}, {SDL_CONTROLLER_BUTTON_B}, {{"Throttle", -1}}},
      {"DpadAndFaceButtonsForTheCamera",
       {},
       {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_Y},
       {{"Horizontal", -1}, {"Vertical", 1}, {"Fire1", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.axes, c.buttons);
    for (const auto& [axis, two_sided] : kAxes) {
      // An axis missing from want must read 0, so an input that also moves an axis it should not
      // is caught.
      const float want = c.want.count(axis) ? c.want.at(axis) : 0.0f;
      EXPECT_NEAR(engine.input().axis(axis), want, 0.01f) << axis;
      // The tolerance above would pass 0.995, which is not full deflection; the two ends are
      // therefore compared exactly.
      if (want == 1.0f || want == -1.0f) {
        EXPECT_EQ(engine.input().axis(axis), want) << axis << ": exactly, for the joints";
      }
    }
  }
}

TEST_F(Gamepad, StartAndAPressTheEscapeAndReturnHotkeysOnceEach) {
  SDL_PumpEvents();
  // Clears the queue, so the key events read below come from the two calls of set and not from
  // earlier activity.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  set({}, {SDL_CONTROLLER_BUTTON_START});
  set({}, {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_A});  // Start still held: not again
  std::vector<std::string> keys;
  SDL_Event e;
  // The feeder's hotkeys arrive as ordinary SDL key events. Other events, such as those of the pad
  // itself, are read and dropped, and the order of the presses is kept.
  while (SDL_PollEvent(&e))
    if (e.type == SDL_KEYDOWN) keys.push_back(SDL_GetKeyName(e.key.keysym.sym));
  EXPECT_EQ(keys, (std::vector<std::string>{"Escape", "Return"}));
}

TEST_F(Gamepad, UnpluggedItsAxesLetGo) {
  set({{SDL_CONTROLLER_AXIS_RIGHTX, 32767}});
  ASSERT_EQ(engine.input().axis("ExcvatorBody"), 1.0f);
  // The test takes over part of the clean-up. Clearing the handle and the index keeps TearDown
  // from closing or detaching them a second time.
  SDL_JoystickClose(stick_);
  stick_ = nullptr;
  SDL_JoystickDetachVirtual(index_);
  index_ = -1;
  // SDL is made to notice the removal first, and then the feeder is told to look again; that way
  // pads() can be checked before another frame runs.
  SDL_JoystickUpdate();
  pad_->refresh();
  EXPECT_EQ(pad_->pads(), 0);
  // The stick was at full deflection when the pad went and never came back to the centre, so the 0
  // must come from the feeder clearing its values.
  EXPECT_EQ(axis_after_frame("ExcvatorBody"), 0.0f);
}

// ---- The on-screen arm panel of the real game scenes --------------------------------------------

TEST_F(Devices, TheArmPanelsHoldButtonsGiveFullDeflectionForEachArmAxis) {
  gw::UiSystem ui(engine);
  engine.add_system(&ui);
  store_progress(1, 1);
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    ASSERT_NO_FATAL_FAILURE(load(title));
    obj("/Canvas/pnGamePlay/ExcCtrl").set_active(true);
    // A frame runs after the panel is switched on, so its buttons have been laid out before their
    // rectangles are asked for.
    engine.frame(gw::test::kFrame);
    // Plus does not always mean a positive value: Boom/Plus and Arm/Plus give -1, but Bucket/Plus
    // gives 1.
    const struct {
      const char* button;
      const char* axis;
      float value;
    } cases[] = {{"SwingLeft", "ExcvatorBody", -1},   {"SwingRight", "ExcvatorBody", 1},
                 {"Boom/Plus", "ExcvatorArm", -1},    {"Boom/Minus", "ExcvatorArm", 1},
                 {"Arm/Plus", "ExcvatorForeArm", -1}, {"Arm/Minus", "ExcvatorForeArm", 1},
                 {"Bucket/Plus", "ExcvatorHand", 1},  {"Bucket/Minus", "ExcvatorHand", -1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      const auto r = ui.rect_of(obj(std::string("/Canvas/pnGamePlay/ExcCtrl/") + c.button));
      ASSERT_TRUE(r.has_value());
      // Press and release use the same pointer number, 4. The button is held across one frame, and
      // its release is checked too, so the opposite button of the same axis starts from 0.
      ui.pointer_down(4, r->center());
      EXPECT_EQ(axis_after_frame(c.axis), c.value);
      ui.pointer_up(4, r->center());
      EXPECT_EQ(axis_after_frame(c.axis), 0.0f);
    }
  }
  // The UI system is local to this test and the engine outlives it, so it is taken out before it
  // is destroyed.
  engine.remove_system(&ui);
}

}  // namespace
