// Taps, holds and drags on the UI, without a window: the UI system driven by pointers at screen
// positions, as a mouse or a touch screen would drive it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"

namespace {

using gw::test::at;
using gw::test::button;
using gw::test::canvas;
using gw::test::json;

class Taps : public testing::Test {
protected:
  void SetUp() override { engine.input().reset(); }
  void TearDown() override { engine.input().reset(); }
  void load(json roots) {
    ASSERT_TRUE(engine.load_scene_json(gw::test::scene(std::move(roots))));
    engine.frame(gw::test::kFrame);
  }
  std::vector<std::string>& calls() { return engine.find_path("/Log")->get_component<gw::test::TapLog>()->calls; }
  void frame() { engine.frame(gw::test::kFrame); }
  glm::vec2 centre(const std::string& path) {
    const auto r = ui.rect_of(*engine.find_path(path));
    if (!r) throw std::runtime_error(path + " is not on screen");
    return r->center();
  }

  gw::Engine engine;
  gw::UiSystem ui{engine};
  bool added = [this] {
    engine.add_system(&ui);
    return true;
  }();
};

TEST_F(Taps, ATapPressesTheButtonDrawnOnTopThere) {
  // Back is under Front where they overlap; the right-hand canvas sorts above the left.
  ASSERT_NO_FATAL_FAILURE(load(json::array({
      canvas("High", json::array({button("Over", at(500, 0, 200, 200), "pick(3)")}), 1),
      canvas("Low", json::array({button("Back", at(0, 0, 300, 300), "pick(1)"),
                                 button("Front", at(200, 0, 400, 100), "pick(2)"),
                                 button("Under", at(500, 0, 200, 200), "pick(4)")})),
  })));
  const struct {
    glm::vec2 at;
    const char* call;  // empty: none
  } cases[] = {{{100, 100}, "pick(1)"}, {{250, 50}, "pick(2)"},        {{250, 150}, "pick(1)"},
               {{550, 50}, "pick(3)"},  {{650, 150}, "pick(3)"},       {{900, 600}, ""},
               {{300, 50}, "pick(2)"},  {{299.5f, 299.5f}, "pick(1)"}, {{300, 300}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    calls().clear();
    ui.tap(c.at);
    EXPECT_TRUE(calls().empty()) << "taps wait for the next frame's input step";
    frame();
    EXPECT_EQ(calls(), c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

TEST_F(Taps, WhatDoesNotTakeTapsLetsThemThroughAndWhatIgnoresThemStopsThem) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({
               button("Target", at(0, 0, 400, 400), "tap"),
               {{"name", "Glass"},
                {"components", json::array({at(0, 0, 100, 100), {{"type", "Image"}, {"raycast_target", false}}})}},
               {{"name", "Label"},
                {"components", json::array({at(100, 0, 100, 100), {{"type", "Text"}, {"text", "words"}}})}},
               {{"name", "Group"},
                {"components", json::array({{{"type", "CanvasGroup"}, {"blocks_raycasts", false}}})},
                {"children", json::array({button("Ghost", at(200, 0, 100, 100), "pick(9)")})}},
               button("Off", at(0, 100, 100, 100), "pick(7)", {{"enabled", false}}),
               button("Locked", at(100, 100, 100, 100), "pick(8)", {{"interactable", false}}),
               {{"name", "Sheet"}, {"components", json::array({at(200, 100, 100, 100), {{"type", "Image"}}})}},
           }))})));
  const struct {
    glm::vec2 at;
    bool reaches_target;
  } cases[] = {{{50, 50}, true},     // an image that is no raycast target
               {{150, 50}, true},    // text
               {{250, 50}, true},    // a group that lets taps through
               {{50, 150}, false},   // a switched-off button
               {{150, 150}, false},  // a button that is not interactable
               {{250, 150}, false},  // a plain image
               {{350, 350}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    calls().clear();
    ui.tap(c.at);
    frame();
    EXPECT_EQ(calls(), c.reaches_target ? std::vector<std::string>{"tap"} : std::vector<std::string>{});
  }
}

TEST_F(Taps, AButtonsOwnPartsPressItAndAClickNeedsTheReleaseOnIt) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({
               {{"name", "Play"},
                {"components", json::array({at(100, 100, 200, 100),
                                            {{"type", "Image"}},
                                            {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}}})},
                {"children", json::array({{{"name", "Icon"},
                                           {"components", json::array({at(10, 10, 40, 40), {{"type", "Image"}}})}}})}},
           }))})));
  gw::SceneObject& play = *engine.find_path("/C/Play");
  ui.pointer_down(gw::UiSystem::kMouse, {120, 120});  // on the icon
  frame();
  EXPECT_TRUE(ui.held(play));
  EXPECT_TRUE(calls().empty()) << "nothing until the release";
  ui.pointer_move(gw::UiSystem::kMouse, {600, 600});
  frame();
  EXPECT_FALSE(ui.held(play)) << "dragged off, it no longer looks pressed";
  ui.pointer_move(gw::UiSystem::kMouse, {250, 150});
  ui.pointer_up(gw::UiSystem::kMouse, {250, 150});
  frame();
  EXPECT_EQ(calls(), std::vector<std::string>{"tap"}) << "released back on it";
  ui.pointer_down(gw::UiSystem::kMouse, {250, 150});
  ui.pointer_up(gw::UiSystem::kMouse, {600, 600});
  frame();
  EXPECT_EQ(calls().size(), 1u) << "released elsewhere: no click";
  EXPECT_EQ(ui.pointers_down(), 0u);
}

TEST_F(Taps, AHotkeyPressesTheTopmostShownButtonThatHasIt) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({
               button("Pause", at(0, 0, 50, 50), "pick(1)", {{"hotkey", "Escape"}}),
               {{"name", "Menu"},
                {"active", false},
                {"children", json::array({button("Resume", at(0, 0, 50, 50), "pick(2)", {{"hotkey", "escape"}})})}},
               button("Locked", at(0, 0, 50, 50), "pick(3)", {{"hotkey", "Return"}, {"interactable", false}}),
           }))})));
  ui.hotkey("Escape");
  frame();
  engine.find_path("/C/Menu")->set_active(true);
  ui.hotkey("Escape");
  ui.hotkey("Return");
  ui.hotkey("Space");
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"pick(1)", "pick(2)"}))
      << "names match in any case; one button per press";
}

TEST_F(Taps, AButtonMayHaveSeveralHotkeys) {
  load(json::array(
      {canvas("C", json::array({button("Resume", at(0, 0, 50, 50), "pick(1)", {{"hotkey", "Escape, Return"}}),
                                button("Other", at(100, 0, 50, 50), "pick(2)", {{"hotkey", "Page,Up"}})}))}));
  for (const char* key : {"Escape", "Return", "return", "Escape, Return", "Page", "Up", "PageUp", ""}) ui.hotkey(key);
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"pick(1)", "pick(1)", "pick(1)", "pick(2)", "pick(2)"}))
      << "each name counts on its own; the list itself is no key name";
}

// ---- On-screen controls ------------------------------------------------------------------------

json hold(const std::string& name, json rect, const std::string& axis, float value) {
  return {{"name", name},
          {"components",
           json::array({rect, {{"type", "Image"}}, {{"type", "AxisButton"}, {"axis", axis}, {"value", value}}})}};
}

TEST_F(Taps, HoldButtonsGiveFullDeflectionWhileHeldEachFingerItsOwn) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({{{"name", "Panel"},
                         {"children", json::array({hold("Up", at(0, 0, 100, 100), "ExcvatorArm", 1),
                                                   hold("Down", at(0, 100, 100, 100), "ExcvatorArm", -1),
                                                   hold("Left", at(200, 0, 100, 100), "ExcvatorBody", -1)})}}}))})));
  const std::int64_t thumb = 11, finger = 12;
  ui.pointer_down(thumb, {50, 50});
  ui.pointer_down(finger, {250, 50});
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 1.0f);
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), -1.0f);
  ui.pointer_move(thumb, {50, 150});  // a hold stays with the button it went down on
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 1.0f);
  ui.pointer_up(thumb, {50, 150});
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 0.0f);
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), -1.0f);
  // Two fingers on one button: it lets go with the last.
  ui.pointer_down(21, {50, 150});
  ui.pointer_down(22, {60, 160});
  ui.pointer_up(21, {50, 150});
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), -1.0f);
  // The panel closes (pause) while held: the axes let go at once.
  engine.find_path("/C/Panel")->set_active(false);
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 0.0f);
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), 0.0f);
  engine.find_path("/C/Panel")->set_active(true);
  ui.pointer_up(finger, {250, 50});
  ui.pointer_up(22, {60, 160});
  frame();
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), 0.0f) << "a later release does not press it again";
  EXPECT_FALSE(engine.find_path("/C/Panel/Left")->get_component<gw::AxisButton>()->held());
}

TEST_F(Taps, TheJoystickFollowsTheFingerToFullDeflectionAndSpringsBack) {
  // 200x200 at (100, 100): its centre is (200, 200). Radius 80 reference px, dead zone 0.1.
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({
               {{"name", "Stick"},
                {"components", json::array({at(100, 100, 200, 200),
                                            {{"type", "Image"}},
                                            {{"type", "Joystick"},
                                             {"horizontal_axis", "Steer"},
                                             {"vertical_axis", "Throttle"},
                                             {"radius", 80},
                                             {"dead_zone", 0.1},
                                             {"knob", "Knob"}}})},
                {"children", json::array({{{"name", "Knob"},
                                           {"components", json::array({{{"type", "RectTransform"}, {"size", {60, 60}}},
                                                                       {{"type", "Image"}}})}}})}},
           }))})));
  const struct {
    glm::vec2 at;
    glm::vec2 axes;  // Steer, Throttle
    glm::vec2 knob;  // reference px from the centre
  } cases[] = {
      {{204, 197}, {0, 0}, {4, -3}},                  // inside the dead zone (8 px)
      {{280, 200}, {1, 0}, {80, 0}},                  // right at the radius: exactly full
      {{400, 200}, {1, 0}, {80, 0}},                  // beyond it: still full, the knob stops at the rim
      {{200, 80}, {0, 1}, {0, -80}},                  // up is positive
      {{120, 280}, {-1, -1}, {-56.5685f, 56.5685f}},  // a diagonal reaches full on both axes
      {{244, 200}, {0.5f, 0}, {44, 0}},               // halfway past the dead zone: (44/80 - 0.1) / 0.9
  };
  ui.pointer_down(5, {200, 200});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
    ui.pointer_move(5, c.at);
    frame();
    EXPECT_NEAR(engine.input().axis("Steer"), c.axes.x, 1e-5f);
    EXPECT_NEAR(engine.input().axis("Throttle"), c.axes.y, 1e-5f);
    const glm::vec2 knob = engine.find_path("/C/Stick/Knob")->get_component<gw::RectTransform>()->offset_xy();
    EXPECT_NEAR(knob.x, c.knob.x, 1e-3f);
    EXPECT_NEAR(knob.y, c.knob.y, 1e-3f);
  }
  ui.pointer_up(5, {120, 280});
  frame();
  EXPECT_EQ(engine.input().axis("Steer"), 0.0f);
  EXPECT_EQ(engine.find_path("/C/Stick/Knob")->get_component<gw::RectTransform>()->offset_xy(), glm::vec2(0.0f));
}

TEST_F(Taps, AtHalfTheScreenTheSameTapsLandOnTheSameControls) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas("C", json::array({button("A", at(1100, 600, 150, 100), "pick(1)"),
                                                                     hold("H", at(0, 600, 150, 100), "Steer", 1)}))})));
  ui.set_screen_size({640, 360});
  ui.tap({600, 340});
  ui.pointer_down(3, {40, 330});
  frame();
  EXPECT_EQ(calls(), std::vector<std::string>{"pick(1)"});
  EXPECT_EQ(engine.input().axis("Steer"), 1.0f);
}

TEST_F(Taps, ASceneLoadLetsGoOfEveryPointer) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas("C", json::array({hold("H", at(0, 0, 100, 100), "Steer", 1)}))})));
  ui.pointer_down(1, {50, 50});
  frame();
  ASSERT_EQ(engine.input().axis("Steer"), 1.0f);
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas("C", json::array({hold("H", at(0, 0, 100, 100), "Steer", 1)}))})));
  frame();
  EXPECT_EQ(engine.input().axis("Steer"), 0.0f);
  EXPECT_EQ(ui.pointers_down(), 0u);
  ui.pointer_up(1, {50, 50});
  frame();
  EXPECT_EQ(engine.input().axis("Steer"), 0.0f);
}

// ---- SDL events ---------------------------------------------------------------------------------

TEST_F(Taps, MouseAndFingerEventsBecomePointersButTouchMadeMouseEventsDoNot) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({canvas(
      "C", json::array({button("B", at(0, 0, 640, 360), "pick(1)"), hold("H", at(640, 360, 640, 360), "Steer", 1)}))})));
  SDL_Event e{};
  auto mouse = [&](Uint32 type, int x, int y, Uint32 which) {
    e = {};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    ui.handle_event(e);
  };
  auto finger = [&](Uint32 type, float x, float y, SDL_FingerID id) {
    e = {};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ui.handle_event(e);
  };
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 0);
  mouse(SDL_MOUSEBUTTONUP, 100, 100, 0);
  finger(SDL_FINGERDOWN, 0.1f, 0.1f, 7);
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID);  // what SDL makes up from the finger
  mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_TOUCH_MOUSEID);
  finger(SDL_FINGERUP, 0.1f, 0.1f, 7);
  finger(SDL_FINGERDOWN, 0.75f, 0.75f, 8);  // fractions of the window: (960, 540)
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"pick(1)", "pick(1)"})) << "once by the mouse, once by the finger";
  EXPECT_EQ(engine.input().axis("Steer"), 1.0f);
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ui.handle_event(e);
  frame();
  EXPECT_EQ(engine.input().axis("Steer"), 0.0f) << "losing the focus lets go: the finger's up may never come";
}

// ---- Camera gestures on the free screen ----------------------------------------------------------

class Gestures : public Taps {
protected:
  void SetUp() override {
    Taps::SetUp();
    ui.set_camera_gesture_axes({"Turn", "Raise", "Zoom"});
    // A hold button at the left, a panel's back (takes taps, no control) at the right.
    load(json::array(
        {canvas("C", json::array({hold("Arm", at(0, 0, 200, 200), "ExcvatorArm", 1),
                                  {{"name", "Back"},
                                   {"components", json::array({at(1080, 0, 200, 200), {{"type", "Image"}}})}}}))}));
  }
  // One frame; the camera axes it read are summed as seconds at full deflection (how far a
  // camera at its full speed goes), each checked to stay within full deflection.
  void step() {
    frame();
    const glm::vec3 v(engine.input().axis("Turn"), engine.input().axis("Raise"), engine.input().axis("Zoom"));
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(v[k]), 1.0f);
    total += v * static_cast<float>(gw::test::kFrame);
    resting = v == glm::vec3(0.0f);
  }
  // Frames until the axes are back at rest; what they delivered since the last call.
  glm::vec3 delivered() {
    for (int i = 0; i < 600; ++i) {
      step();
      if (resting) break;
    }
    const glm::vec3 got = total;
    total = glm::vec3(0.0f);
    return got;
  }
  glm::vec3 total{0.0f};
  bool resting = true;
};

TEST_F(Gestures, ADragOnTheFreeScreenTurnsAndRaisesTheWholeWayAtMostAtFullDeflection) {
  // A quick drag, half the screen's height to the right and a quarter down, in four frames:
  // faster than full deflection, so the rest arrives in the frames after.
  ui.pointer_down(5, {640, 200});
  step();
  for (int i = 1; i <= 4; ++i) {
    ui.pointer_move(5, {640.0f + 90.0f * float(i), 200.0f + 45.0f * float(i)});
    step();
  }
  ui.pointer_up(5, {1000, 380});
  const glm::vec3 got = delivered();
  EXPECT_NEAR(got.x, -0.5f, 0.01f) << "a drag to the right turns the scene right: the turn axis reads negative";
  EXPECT_NEAR(got.y, 0.25f, 0.01f) << "a drag down raises the view";
  EXPECT_EQ(got.z, 0.0f);
}

TEST_F(Gestures, ADragThatEndsBetweenTwoFramesStillGoesTheWholeWay) {
  // On a slow frame a flick can go down, across and up before the next frame looks, and a drag's
  // last stretch can come with its lift: a fifth of the screen's height to the right either way.
  struct Case {
    const char* what;
    bool frame_after_down;
  } cases[] = {{"down, move and up within one frame", false}, {"the last move and the up in one frame", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.pointer_down(7, {640, 200});
    if (c.frame_after_down) {
      step();
      ui.pointer_move(7, {712, 200});
      step();
    }
    ui.pointer_move(7, {784, 200});
    ui.pointer_up(7, {784, 200});
    const glm::vec3 got = delivered();
    EXPECT_NEAR(got.x, -0.2f, 0.01f);
    EXPECT_EQ(got.y, 0.0f);
  }
  // The lift of one of two fingers pinching is no drag.
  ui.pointer_down(1, {500, 360});
  ui.pointer_down(2, {780, 360});
  step();
  ui.pointer_move(1, {400, 360});
  ui.pointer_up(1, {400, 360});
  ui.pointer_up(2, {780, 360});
  EXPECT_EQ(delivered().x, 0.0f);
}

TEST_F(Gestures, FingersOnControlsOrPanelsAreNoGestureAndADragWorksWhileAButtonIsHeld) {
  ui.pointer_down(1, {100, 100});   // holds the arm button
  ui.pointer_down(2, {1180, 100});  // on the panel's back
  step();
  ui.pointer_move(1, {400, 300});
  ui.pointer_move(2, {900, 500});
  EXPECT_EQ(delivered(), glm::vec3(0.0f)) << "neither finger drags the camera";
  ui.pointer_down(3, {640, 400});  // a third finger on the free screen, the arm still held
  step();
  ui.pointer_move(3, {640, 328});  // up a tenth of the screen
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 1.0f);
  const glm::vec3 got = delivered();
  EXPECT_NEAR(got.y, -0.1f, 0.01f) << "a drag up lowers the view";
  EXPECT_EQ(engine.input().axis("ExcvatorArm"), 1.0f) << "the held button stays held";
}

TEST_F(Gestures, APinchAndTheWheelZoom) {
  // Two fingers from `from` apart to `to` apart, about the screen's middle.
  auto pinch = [&](float from, float to) {
    ui.pointer_down(1, {640 - from / 2, 400});
    ui.pointer_down(2, {640 + from / 2, 400});
    step();
    ui.pointer_move(1, {640 - to / 2, 400});
    ui.pointer_move(2, {640 + to / 2, 400});
    step();
    ui.pointer_up(1, {640 - to / 2, 400});
    ui.pointer_up(2, {640 + to / 2, 400});
  };
  const struct {
    const char* what;
    std::function<void()> act;
    float zoom;  // seconds at full deflection
  } cases[] = {
      {"spread to twice the distance", [&] { pinch(100, 200); }, 0.5f},
      {"pinched to a quarter", [&] { pinch(400, 100); }, -1.0f},
      {"two wheel notches forward", [&] { ui.wheel(2.0f); }, 0.3f},
      {"a notch back", [&] { ui.wheel(-1.0f); }, -0.15f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    const glm::vec3 got = delivered();
    EXPECT_NEAR(got.z, c.zoom, 0.01f);
    EXPECT_EQ(got.x, 0.0f) << "two fingers do not turn the view";
  }
}

TEST_F(Gestures, WithoutAxesNamedAGestureFeedsNothing) {
  ui.set_camera_gesture_axes({});
  ui.pointer_down(5, {640, 400});
  step();
  ui.pointer_move(5, {900, 500});
  ui.wheel(3.0f);
  EXPECT_EQ(delivered(), glm::vec3(0.0f));
}

}  // namespace
