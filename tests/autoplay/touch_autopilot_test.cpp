// The autopilot by touch: its fingers land on the on-screen controls the values ask for, several
// at once, and it plays whole levels through them: the career's first level with every
// tutorial card closed in order, and a pipeline level whose work is done with its buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "autoplay/autopilot.hpp"
#include "autoplay/touch_driver.hpp"
#include "game_test_support.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

const std::string kPanel = "/Canvas/pnGamePlay";

class Touch : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine.input().reset();
    ui.set_camera_gesture_axes({"Horizontal", "Vertical", "Fire1"});
  }
  void TearDown() override {
    engine.remove_system(&ui);
    engine.input().reset();
    GameFixture::TearDown();
  }
  void start(const std::string& title, int level) {
    store_progress(level, level);
    load(title);
    engine.frame(gw::test::kFrame);
    engine.frame(gw::test::kFrame);
  }
  bool held(const std::string& path) { return obj(path).get_component<gw::AxisButton>()->held(); }

  gw::PhysicsWorld physics{engine};
  gw::UiSystem ui{engine};
};

TEST_F(Touch, TheDriversFingersHoldTheControlsTheValuesAskFor) {
  engine.add_system(&ui);
  start("career", 1);
  TouchDriver fingers(ui);
  struct Case {
    const char* what;
    autoplay::Axes axes;
    std::vector<std::string> held;  // every other arm and pedal button is up
    float steer;
  };
  const Case cases[] = {
      {"gas, swing right, boom up",
       {1.0f, 0.0f, 0.0f, 1, -1, 0},
       {"/VehicleCtrl/Gas", "/ExcCtrl/SwingRight", "/ExcCtrl/Boom/Plus"},
       0.0f},
      {"reverse, arm in, steering half left",
       {-1.0f, 0.0f, -0.5f, 0, 0, 1},
       {"/VehicleCtrl/Reverse", "/ExcCtrl/Arm/Minus"},
       -0.5f},
      {"brake, swing left, boom down, arm out",
       {0.0f, 1.0f, 0.0f, -1, 1, -1},
       {"/VehicleCtrl/Brake", "/ExcCtrl/SwingLeft", "/ExcCtrl/Boom/Minus", "/ExcCtrl/Arm/Plus"},
       0.0f},
      {"nothing", {0.0f, 0.0f, 0.0f, 0, 0, 0}, {}, 0.0f},
  };
  const std::vector<std::string> all = {"/VehicleCtrl/Gas",    "/VehicleCtrl/Reverse", "/VehicleCtrl/Brake",
                                        "/ExcCtrl/SwingLeft",  "/ExcCtrl/SwingRight",  "/ExcCtrl/Boom/Plus",
                                        "/ExcCtrl/Boom/Minus", "/ExcCtrl/Arm/Plus",    "/ExcCtrl/Arm/Minus"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 2; ++i) {  // the second frame: held fingers stay where they are
      fingers.play(c.axes);
      engine.frame(gw::test::kFrame);
    }
    for (const std::string& b : all)
      EXPECT_EQ(held(kPanel + b), std::find(c.held.begin(), c.held.end(), b) != c.held.end()) << b;
    EXPECT_NEAR(engine.input().axis("Steer"), c.steer, 0.02f);
    EXPECT_EQ(ui.pointers_down(), c.held.size() + (c.steer != 0.0f ? 1u : 0u)) << "a finger of its own for each";
  }
  // Half throttle: the pedal is down on half the frames.
  int down = 0;
  for (int i = 0; i < 20; ++i) {
    fingers.play({0.5f, 0.0f, 0.0f, 0, 0, 0});
    engine.frame(gw::test::kFrame);
    down += held(kPanel + "/VehicleCtrl/Gas") ? 1 : 0;
  }
  EXPECT_EQ(down, 10);
  // A panel not shown gets no finger.
  obj(kPanel + "/ExcCtrl").set_active(false);
  fingers.play({0.0f, 0.0f, 0.0f, 1, 1, 1});
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(engine.input().axis("ExcvatorBody"), 0.0f);
  EXPECT_EQ(ui.pointers_down(), 0u);
  fingers.release_all();
}

TEST_F(Touch, CareerLevelOneClosesEveryCardInOrderThenIsComplete) {
  Autopilot pilot(engine);
  start("career", 1);
  engine.add_system(&ui);  // after the pilot, so its fingers count in the frame it decides them
  pilot.use_touch(ui);
  std::size_t most_fingers = 0;
  const double until = engine.time().real_time() + 300;
  while (!pilot.level_complete() && engine.time().real_time() < until) {
    engine.frame(gw::test::kFrame);
    most_fingers = std::max(most_fingers, ui.pointers_down());
  }
  ASSERT_TRUE(pilot.level_complete()) << pilot.activity();
  std::vector<int> steps;
  double last_hint = 0, complete = 0;
  for (const auto& e : trace.events()) {
    if (e.at("event") == "hint") steps.push_back(e.at("step").get<int>()), last_hint = e.at("t").get<double>();
    if (e.at("event") == "level_complete") complete = e.at("t").get<double>();
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_LT(last_hint, complete);
  EXPECT_GE(most_fingers, 2u) << "driving and the arm at once";
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
}

TEST_F(Touch, APipelineLevelIsWonWithItsOnScreenButtons) {
  Autopilot pilot(engine);
  start("pipeline", 3);  // the van, the worker on foot and the hammer
  engine.add_system(&ui);
  pilot.use_touch(ui);
  const double until = engine.time().real_time() + 300;
  while (!pilot.level_complete() && engine.time().real_time() < until) engine.frame(gw::test::kFrame);
  EXPECT_TRUE(pilot.level_complete()) << pilot.activity();
  int clicks = 0;
  for (const auto& e : trace.of("click")) clicks += e.at("handler") == "work" || e.at("handler") == "Work" ? 1 : 0;
  EXPECT_GT(clicks, 0) << "the work was done by tapping its button";
}

}  // namespace
