// The arm, blade and magnet joints: truncated inputs, strict limits before the step,
// wrapped or raw angles, and per-step increments; the wheel spinner and the free camera.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "test_support.hpp"
#include "vehicles/buildozer_control.hpp"
#include "vehicles/excavator_control.hpp"
#include "vehicles/magneticpicker_control.hpp"
#include "vehicles/move_camera.hpp"
#include "vehicles/wheel_mover.hpp"

namespace {

// These tests run an engine on a small JSON scene holding an excavator, a bulldozer and a picker,
// and drive their joints through named input axes. A test poses a joint through t(), holds an axis
// for a counted number of physics steps with hold(), then reads the local angle or position back.
// The machines share axis names, so one hold can move joints on several of them, and a test looks
// only at the paths it cares about. GoogleTest builds the fixture anew for each test, so poses and
// cleared references do not carry over. The wheel and camera tests at the end build their own
// engines, since those parts are checked by frame and by elapsed time instead of by step.
class Joints : public ::testing::Test {
protected:
  void SetUp() override {
    e.input().reset();
    // The limits and increments here are what the expected numbers below rest on: the boom turns 1
    // degree a step within -20..40, the swing 2 degrees within -30..60, and the picker's arm
    // starts at 40 and turns 2 degrees a step. Changing one means reworking the tests that use it.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [
      {"name": "Excavator", "components": [{"type": "ExcavatorControl", "body": "Body", "lBow": "Body/Boom",
          "arm": "Body/Boom/Arm", "hand": "Body/Boom/Arm/Bucket", "minBody": -30, "maxBody": 60,
          "minLBow": -20, "maxLBow": 40, "minArm": -50, "maxArm": 50, "value": [1, 0, 0], "bodyvalue": [0, 2, 0]}],
       "children": [{"name": "Body", "children": [{"name": "Boom", "children": [{"name": "Arm",
          "children": [{"name": "Bucket"}]}]}]}]},
      {"name": "Dozer", "components": [{"type": "BuildozerControl", "Piston": "Arm", "hand": "Arm/Hand",
          "PistonChild": "Rod", "minPiston": 10, "maxPiston": 80, "minPistonPos": 0, "maxPistonPos": 1,
          "minHand": -20, "maxHand": 20, "value": [1, 0, 0], "projector": "Projector", "pos": "Arm/Hand"}],
       "children": [{"name": "Arm", "children": [{"name": "Hand", "position": [0, 0, 3]}]}, {"name": "Rod"},
                    {"name": "Projector"}]},
      {"name": "Picker", "components": [{"type": "MagneticpickerControl", "Piston": "Arm", "minPiston": 10,
          "maxPiston": 80, "value": [2, 0, 0]}], "children": [{"name": "Arm", "rotation": [40, 0, 0]}]}]})"));
    e.frame(gw::test::kFrame);  // start
  }
  // The path must name an object in the scene, as the lookup is dereferenced unchecked.
  gw::Transform& t(const std::string& path) { return e.find_path(path)->transform(); }
  // Holds the axis for exactly `steps` physics steps (0.02 s each).
  void hold(const char* axis, float value, int steps) {
    e.input().set_axis("test", axis, value);
    // Steps are counted by the engine's own tally, not by frames: the 1/60 s start frame is not a
    // whole number of 0.02 s steps, so frames and steps need not line up.
    const auto before = e.time().physics_steps_done();
    while (e.time().physics_steps_done() < before + steps) e.frame(0.02);
    e.input().set_axis("test", axis, 0);
    // No time passes in this frame, so letting go adds no step to the count.
    e.frame(0.0);  // folds the release in
  }
  gw::Engine e;
};

}  // namespace

TEST_F(Joints, OnlyAFullDeflectionMovesAJoint) {
  // Cut to whole numbers, 0.99 and -0.5 both become 0, so the joint gets no step at all.
  for (const float v : {0.99f, -0.5f, 0.0f}) {
    hold("ExcvatorArm", v, 5);
    EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 0.0f) << v;
  }
  hold("ExcvatorArm", 1.0f, 5);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 5.0f) << "one increment per physics step";
  // Seven steps back from 5 give -2, still above the lower limit of -20.
  hold("ExcvatorArm", -1.0f, 7);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 358.0f) << "-2 reads back as 358";
}

TEST_F(Joints, TheLimitIsTestedBeforeTheStep) {
  // 39.5 is below 40, so one whole step is let through and ends past the limit at 40.5. From there
  // further steps up are refused, while a step down only has to pass the lower limit.
  t("/Excavator/Body/Boom").set_local_euler({39.5f, 0, 0});
  hold("ExcvatorArm", 1.0f, 1);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 40.5f);
  hold("ExcvatorArm", 1.0f, 3);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 40.5f);
  hold("ExcvatorArm", -1.0f, 1);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 39.5f);
}

TEST_F(Joints, TheSwingComparesTheWrappedAngle) {
  struct Case {
    float start;
    int input;
    float expect;
  };
  // A swing reading 350 is -10: within -30..60, so it moves both ways; 180 stays 180 (above 60).
  for (const Case c : {Case{350, -1, 348}, Case{350, 1, 352}, Case{180, 1, 180}, Case{180, -1, 178}, Case{331, -1, 329},
                       Case{329, -1, 329}}) {
    SCOPED_TRACE(c.start);
    t("/Excavator/Body").set_local_euler({0, c.start, 0});
    hold("ExcvatorBody", static_cast<float>(c.input), 1);
    EXPECT_EQ(t("/Excavator/Body").local_euler().y, c.expect);
  }
  auto* ctl = e.find("Excavator")->get_component<ExcavatorControl>();
  // This depends on the case that ran last: it started at 329, and 329 - 360 = -31.
  EXPECT_EQ(ctl->angle, -31.0f) << "the wrapped value is kept for the scratch field";
}

TEST_F(Joints, SeveralJointsMoveInTheSameStepAndIdleInputsWriteNothing) {
  e.input().set_axis("test", "ExcvatorBody", 1);
  e.input().set_axis("test", "ExcvatorArm", 1);
  e.input().set_axis("test", "ExcvatorForeArm", -1);
  // A single 0.02 s frame makes one step, so all three changes below come from the same step.
  e.frame(0.02);
  EXPECT_EQ(t("/Excavator/Body").local_euler().y, 2.0f);
  EXPECT_EQ(t("/Excavator/Body/Boom").local_euler().x, 1.0f);
  EXPECT_EQ(t("/Excavator/Body/Boom/Arm").local_euler().x, 359.0f);
  // The three axes are still held from above; without the reset the next frame would go on turning
  // the joints.
  e.input().reset();
  // Idle: a joint set to a value the engine would refold is left exactly as it is.
  t("/Excavator/Body/Boom/Arm").set_local_euler({12.25f, 3, 4});
  e.frame(0.2);
  EXPECT_EQ(t("/Excavator/Body/Boom/Arm").local_euler(), glm::vec3(12.25f, 3, 4));
  EXPECT_EQ(t("/Excavator/Body/Boom/Arm/Bucket").local_euler(), glm::vec3(0)) << "the bucket is not turned";
}

TEST_F(Joints, BulldozerRodArmAndHand) {
  // The rod slides by 0.03 a step and is tested first as well: 0.995 is under 1, so it goes to
  // 1.025 and then stays. These sums are not exact in binary, hence the float comparison, where
  // whole degrees can be compared exactly.
  t("/Dozer/Rod").set_local_position({0, 0.995f, 0});
  hold("ExcvatorForeArm", 1, 1);
  EXPECT_FLOAT_EQ(t("/Dozer/Rod").local_position().y, 1.025f);
  hold("ExcvatorForeArm", 1, 1);
  EXPECT_FLOAT_EQ(t("/Dozer/Rod").local_position().y, 1.025f);

  // The arm's limits are raw 0..360: 350 is above 10 and not below 80.
  t("/Dozer/Arm").set_local_euler({350, 0, 0});
  hold("ExcvatorArm", -1, 2);
  EXPECT_EQ(t("/Dozer/Arm").local_euler().x, 348.0f);
  hold("ExcvatorArm", 1, 2);
  EXPECT_EQ(t("/Dozer/Arm").local_euler().x, 348.0f);

  // The hand's are wrapped: 350 is -10, within -20..20.
  t("/Dozer/Arm/Hand").set_local_euler({350, 0, 0});
  hold("ExcvatorHand", 1, 1);
  EXPECT_EQ(t("/Dozer/Arm/Hand").local_euler().x, 351.0f);

  // The projector sits at the hand every step.
  t("/Dozer/Arm").set_local_euler({0, 0, 0});
  // One step is enough for the projector to follow the hand, which lies 3 units along the arm.
  e.frame(0.02);
  EXPECT_EQ(t("/Dozer/Projector").world_position(), t("/Dozer/Arm/Hand").world_position());
}

TEST_F(Joints, BulldozerWithoutProjectorStillMovesAndThePickerArmSteps) {
  e.find("Dozer")->get_component<BuildozerControl>()->projector.reset();
  t("/Dozer/Arm").set_local_euler({20, 0, 0});
  hold("ExcvatorArm", 1, 3);
  EXPECT_EQ(t("/Dozer/Arm").local_euler().x, 23.0f);
  // Three steps of 2 degrees from 40, under the limit of 80.
  EXPECT_EQ(t("/Picker/Arm").local_euler().x, 46.0f) << "the picker answers the same axis";
}

TEST(WheelAndCamera, WheelTurnsPerFrameAboutItsChosenAxesInOrder) {
  gw::Engine e;
  e.input().reset();
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"name": "W", "components": [{"type": "WheelMover", "X": true, "Z": true, "turnSpeed": 5}]},
    {"name": "Still", "components": [{"type": "WheelMover"}]}]})"));
  e.frame(gw::test::kFrame);  // start
  // Read after the start frame, so that exactly one frame's turn is measured.
  const glm::quat before = e.find("W")->transform().local_rotation();
  e.frame(gw::test::kFrame);
  // Multiplying on the right turns the wheel about its own axes, X first and then Z; the other
  // order would give a different rotation.
  const glm::quat expected = before * glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(5.0f), glm::vec3(0, 0, 1));
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(e.find("W")->transform().local_rotation(), expected)), 1.0f, 1e-5f);
  EXPECT_EQ(e.find("Still")->transform().local_euler(), glm::vec3(0));
}

TEST(WheelAndCamera, TheFreeCameraMovesAlongWorldAxes) {
  gw::Engine e;
  e.input().reset();
  // The rig is yawed a quarter turn so that moving along its own axes would swap X and Z and show
  // up in the result.
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "Rig", "rotation": [0, 90, 0],
                                    "components": [{"type": "MoveCamera"}]}]})"));
  e.frame(gw::test::kFrame);
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(e.find("Rig")->transform().world_position(), glm::vec3(0)) << "idle axes leave it still";
  e.input().set_axis("test", "Fire1", 1);
  e.input().set_axis("test", "Vertical", 1);
  e.input().set_axis("test", "Horizontal", 0.5f);
  e.frame(0);  // the axes reach the game from the next frame
  gw::test::run_for(e, 1.0);
  const glm::vec3 p = e.find("Rig")->transform().world_position();
  EXPECT_NEAR(p.y, 3.0f, 1e-3f);
  EXPECT_NEAR(p.x, -3.0f, 1e-3f);
  // Half an axis gives half the distance: this input is scaled, not cut to a whole number as the
  // joints' are.
  EXPECT_NEAR(p.z, 1.5f, 1e-3f);
  e.input().reset();
}
