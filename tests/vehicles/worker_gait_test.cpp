// The worker on foot: legs and arms swing at the pace of the walk, faster when it walks faster,
// and hang still while it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/anim/clip_player.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "test_support.hpp"

namespace {

float signed_angle(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

class Gait : public ::testing::Test {
protected:
  void SetUp() override {
    engine.set_assets_dir(GW_ASSETS_DIR);
    engine.input().reset();
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400], "ground": true}]},
        {"prefab": "worker", "name": "Worker", "position": [0, 0.05, -100]}]})"));
    worker = engine.find_path("/Worker");
    ASSERT_NE(worker, nullptr);
    gw::VehicleController::drive(worker, true);
    gw::test::run_for(engine, 0.5);
  }
  void TearDown() override { engine.input().reset(); }

  struct Swing {
    float leg_range = 0.0f, arm_range = 0.0f;  // degrees, highest less lowest
    int strides = 0;                           // times the left leg passed forward through upright
    float metres = 0.0f;
  };
  // Walks `seconds` at `throttle` after a second to get going, watching the left leg and arm.
  Swing walk(float throttle, double seconds) {
    engine.input().set_axis("test", "Throttle", throttle);
    gw::test::run_for(engine, 1.0);
    gw::Transform& leg = worker->find_child("Hips/LegL")->transform();
    gw::Transform& arm = worker->find_child("Hips/ArmL")->transform();
    const float z0 = worker->transform().world_position().z;
    float leg_lo = 1e9f, leg_hi = -1e9f, arm_lo = 1e9f, arm_hi = -1e9f;
    float last = signed_angle(leg.local_euler().x);
    Swing s;
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      engine.frame(1.0 / 60.0);
      const float a = signed_angle(leg.local_euler().x);
      const float b = signed_angle(arm.local_euler().x);
      leg_lo = std::min(leg_lo, a), leg_hi = std::max(leg_hi, a);
      arm_lo = std::min(arm_lo, b), arm_hi = std::max(arm_hi, b);
      if (last >= 0.0f && a < 0.0f) ++s.strides;
      last = a;
    }
    s.leg_range = leg_hi - leg_lo;
    s.arm_range = arm_hi - arm_lo;
    s.metres = worker->transform().world_position().z - z0;
    return s;
  }

  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  gw::SceneObject* worker = nullptr;
};

}  // namespace

TEST_F(Gait, LegsAndArmsSwingAtThePaceOfTheWalkAndHangStillStanding) {
  const float clip_speed = worker->get_component<gw::VehicleController>()->walk_clip_speed;
  ASSERT_GT(clip_speed, 0.0f);
  const float cycle = 0.8f;  // s, the worker's walking clip
  struct Case {
    float throttle;
    bool swings;
  };
  const Case cases[] = {{1.0f, true}, {0.5f, true}, {-1.0f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("throttle " + std::to_string(c.throttle));
    const Swing s = walk(c.throttle, 4.0);
    if (!c.swings) {
      EXPECT_NEAR(s.metres, 0.0f, 0.01f);
      EXPECT_LT(s.leg_range, 1.0f) << "standing, the legs are still";
      continue;
    }
    EXPECT_GT(s.leg_range, 40.0f);
    EXPECT_GT(s.arm_range, 30.0f);
    // One stride a clip's run, and the clip runs at the pace of the walk.
    const float expected = std::abs(s.metres) / (clip_speed * cycle);
    EXPECT_GT(expected, 1.5f);
    EXPECT_NEAR(static_cast<float>(s.strides), expected, 1.0f) << std::abs(s.metres) << " m";
  }
  // Let go of the walk, the clips run at their own pace again.
  EXPECT_FLOAT_EQ(worker->get_component<gw::ClipPlayer>()->rate, 1.0f);
}
