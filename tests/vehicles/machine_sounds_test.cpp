// What a machine sounds like: the engine's pitch and gain follow the throttle and the speed of
// the machine being driven, the hydraulics whine while joints move and clunk once per arrival
// at a limit.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/voice.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "test_support.hpp"
#include "vehicles/engine_sound.hpp"
#include "vehicles/hydraulic_sound.hpp"

namespace {

// Runs one machine in a bare scene and reads back what its sound components did. A test sets input
// axes or the controller's speed, advances frames, then checks the pitch, gain and enabled state
// of the voices and the play count of the clunk source. The engine's sound sits on the Sounds
// child and the hydraulics' on a child of that, each beside the Voice it works. The scene is
// loaded afresh for each test, and the numbers in it (limits, rates, pitch and gain ranges) are
// what the expected values are worked out from.
class MachineSounds : public ::testing::Test {
protected:
  void SetUp() override {
    e.input().reset();
    // A machine with no body: its controller drives nothing, so the test sets its speed.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [
      {"name": "Excavator", "components": [{"type": "VehicleController", "max_speed": 8},
          {"type": "ExcavatorControl", "body": "Body", "lBow": "Body/Boom", "arm": "Body/Boom/Arm",
          "hand": "Body/Boom/Arm/Bucket", "minBody": -30, "maxBody": 60, "minLBow": -20, "maxLBow": 3,
          "minArm": -50, "maxArm": 50, "value": [1, 0, 0], "bodyvalue": [0, 1, 0]}],
       "children": [{"name": "Body", "children": [{"name": "Boom", "children": [{"name": "Arm",
          "children": [{"name": "Bucket"}]}]}]},
          {"name": "Sounds", "components": [{"type": "EngineSound", "idlePitch": 0.8, "fullPitch": 1.6,
              "idleGain": 0.2, "fullGain": 0.6, "revRate": 2}, {"type": "Voice", "clip": "engine_hum", "gain": 0}],
           "children": [{"name": "Hydraulics", "components": [{"type": "HydraulicSound", "fullFlow": 2,
              "lowPitch": 0.8, "highPitch": 1.2, "lowGain": 0.1, "highGain": 0.3},
              {"type": "Voice", "clip": "hydraulic_whine", "gain": 0}, {"type": "AudioSource", "clip": "clunk"}]}]}]}]})"));
    // One frame runs before the machine is set to accept input, so each test begins on a scene
    // that has already been started.
    e.frame(gw::test::kFrame);
    machine().accept_input = true;
  }
  // These lookups dereference without a null check, so their paths must match the names in the
  // scene above.
  gw::VehicleController& machine() { return *e.find_path("/Excavator")->get_component<gw::VehicleController>(); }
  gw::Voice& engine_voice() { return *e.find_path("/Excavator/Sounds")->get_component<gw::Voice>(); }
  gw::Voice& whine() { return *e.find_path("/Excavator/Sounds/Hydraulics")->get_component<gw::Voice>(); }
  gw::AudioSource& clunk() { return *e.find_path("/Excavator/Sounds/Hydraulics")->get_component<gw::AudioSource>(); }
  HydraulicSound& hydraulics() { return *e.find_path("/Excavator/Sounds/Hydraulics")->get_component<HydraulicSound>(); }
  float boom() { return e.find_path("/Excavator/Body/Boom")->transform().local_euler().x; }
  // Holds the axes for exactly `steps` physics steps (0.02 s each), then lets go.
  void hold(std::initializer_list<std::pair<const char*, float>> axes, int steps) {
    for (const auto& [axis, v] : axes) e.input().set_axis("test", axis, v);
    // Counts physics steps, not frames, since the joint tests depend on how many steps were taken.
    const auto before = e.time().physics_steps_done();
    while (e.time().physics_steps_done() < before + steps) e.frame(0.02);
    // No frame follows the release, so right after a hold the sounds still show its last step; a
    // further hold({}, n) lets them see the axes at zero.
    for (const auto& [axis, v] : axes) e.input().set_axis("test", axis, 0);
  }
  gw::Engine e;
};

TEST_F(MachineSounds, TheEngineFollowsTheThrottleAndTheSpeed) {
  struct Case {
    float throttle, speed;  // speed in m/s of a top speed of 8
    float pitch, gain;
  };
  // Pitch and gain run linearly from idle to full: at half throttle, 0.8 + 0.5 * 0.8 = 1.2 and 0.2
  // + 0.5 * 0.4 = 0.4. The sign of throttle or speed makes no difference.
  const Case cases[] = {{0, 0, 0.8f, 0.2f},
                        {1, 0, 1.6f, 0.6f},
                        {-1, 0, 1.6f, 0.6f},
                        {0.5f, 0, 1.2f, 0.4f},
                        {0, 4, 1.2f, 0.4f} /* coasting at half speed */,
                        {0.25f, -8, 1.6f, 0.6f} /* full speed backwards */,
                        {2, 0, 1.6f, 0.6f} /* held at full */};
  for (const Case& c : cases) {
    e.input().set_axis("test", "Throttle", c.throttle);
    machine().speed = c.speed;
    // The cases share one scene, so each starts from the revs the last one left; at a revRate of 2
    // even a full swing takes only 0.5 s.
    gw::test::run_for(e, 1.0);  // the revs move at most half of idle-to-full in 0.25 s
    SCOPED_TRACE(testing::Message() << "throttle " << c.throttle << ", speed " << c.speed);
    EXPECT_TRUE(engine_voice().enabled());
    EXPECT_NEAR(engine_voice().pitch, c.pitch, 1e-3);
    EXPECT_NEAR(engine_voice().gain, c.gain, 1e-3);
  }
}

TEST_F(MachineSounds, TheRevsRiseGraduallyAndAMachineNotDrivenIsQuiet) {
  e.input().set_axis("test", "Throttle", 1);
  gw::test::run_for(e, 0.25);
  const auto* sound = e.find_path("/Excavator/Sounds")->get_component<EngineSound>();
  EXPECT_NEAR(sound->revs, 0.5f, 0.05f) << "two idle-to-fulls a second";
  EXPECT_LT(engine_voice().pitch, 1.3f);
  machine().accept_input = false;
  e.frame(gw::test::kFrame);
  EXPECT_FALSE(engine_voice().enabled()) << "parked: its voice off, faded out by the mixer";
  // The revs drop to zero within that one frame instead of falling at revRate.
  EXPECT_EQ(sound->revs, 0.0f);
  machine().accept_input = true;
  e.frame(gw::test::kFrame);
  EXPECT_TRUE(engine_voice().enabled());
  // The throttle is still held at 1. Had the revs been kept at 0.5, the pitch would be back near
  // 1.2.
  EXPECT_LT(engine_voice().pitch, 0.9f) << "driven again, it starts from idle";
}

TEST_F(MachineSounds, TheWhineRisesWithTheJointsThatMove) {
  hold({}, 2);
  EXPECT_FALSE(whine().enabled()) << "nothing moves";
  hold({{"ExcvatorBody", 1}}, 3);
  EXPECT_TRUE(whine().enabled());
  EXPECT_NEAR(hydraulics().flow, 1.0f, 1e-4);
  // A flow of 1 is half of fullFlow, 2, so the gain is 0.1 + 0.5 * 0.2 = 0.2 and the pitch 0.8 +
  // 0.5 * 0.4 = 1.0.
  EXPECT_NEAR(whine().gain, 0.2f, 1e-3);
  EXPECT_NEAR(whine().pitch, 1.0f, 1e-3);
  hold({{"ExcvatorBody", 1}, {"ExcvatorForeArm", -1}}, 3);
  // The joints turn in opposite senses, yet their movements add up to 2 and do not cancel.
  EXPECT_NEAR(hydraulics().flow, 2.0f, 1e-4);
  EXPECT_NEAR(whine().gain, 0.3f, 1e-3);
  EXPECT_NEAR(whine().pitch, 1.2f, 1e-3);
  hold({}, 2);
  EXPECT_FALSE(whine().enabled()) << "let go: the whine fades out";
  machine().accept_input = false;
  hold({{"ExcvatorBody", 1}}, 3);
  EXPECT_FALSE(whine().enabled()) << "a parked machine's joints do not move";
}

TEST_F(MachineSounds, AJointClunksOnceEachTimeItArrivesAtItsLimit) {
  hold({{"ExcvatorArm", 1}}, 10);  // the boom stops at its limit, 3
  // Compared exactly, because the joint comes to rest on the limit itself.
  EXPECT_EQ(boom(), 3.0f);
  EXPECT_EQ(hydraulics().clunks, 1);
  EXPECT_EQ(clunk().plays(), 1u);
  hold({{"ExcvatorArm", 1}}, 10);
  EXPECT_EQ(clunk().plays(), 1u) << "pushed against the stop again: no new arrival";
  // Leaving the limit is silent, and two steps stay far from the lower one at -20.
  hold({{"ExcvatorArm", -1}}, 2);
  EXPECT_EQ(clunk().plays(), 1u);
  hold({{"ExcvatorArm", 1}}, 5);
  EXPECT_EQ(clunk().plays(), 2u) << "moved away and back: a second arrival";
  // Thirty steps leave both joints short of their upper limits, 60 for the body and 50 for the
  // arm.
  hold({{"ExcvatorBody", 1}, {"ExcvatorForeArm", 1}}, 30);
  EXPECT_EQ(clunk().plays(), 2u) << "joints still on their way make no clunk";
}

}  // namespace
