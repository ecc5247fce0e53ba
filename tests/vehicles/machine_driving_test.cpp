// Every machine of the yard, driven on its own through the named axes: forward, turning and
// stopping on the flat, and up the yard's ramp onto the platform, upright and straight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "test_support.hpp"

namespace {

// Writes down the colliders that touch its trigger, as a parking place sees them.
struct BayLog : gw::Component {
  std::vector<gw::SceneObject*> touched;
  void on_trigger_enter(gw::Collider& other) override { touched.push_back(&other.object()); }
};

// The yard's ramp rises 3 m at 12 degrees from z = 20 (x in -4..4) onto a platform 30 m long
// from z = 34.1.
constexpr float kPlatformTop = 3.0f;
constexpr float kPlatformStart = 34.11f;
constexpr float kRampSlope = 12.0f;

const char* kMachines[] = {"Excavator",    "Jaws", "Planner", "Driller", "Buldozer", "MobileMagnetCrane",
                           "MagnetPicker", "Van",  "Loader",  "Mixture", "Roller",   "Worker"};

class MachineDriving : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    engine.input().reset();
    engine.set_assets_dir(GW_ASSETS_DIR);
    engine.set_build_list({{"Yard", "scenes/common/Yard.json"}});
    ASSERT_TRUE(engine.load_scene_now("Yard"));
    engine.frame(gw::test::kFrame);
    m = engine.find_path(std::string("/Machines/") + GetParam());
    ASSERT_NE(m, nullptr);
    // The others are put away, so that the course is clear.
    for (const auto& other : engine.find_path("/Machines")->children())
      if (other.get() != m) other->set_active(false);
    gw::VehicleController::drive(m, true);
    vc = m->get_component<gw::VehicleController>();
  }
  void TearDown() override { engine.input().reset(); }

  void put(glm::vec3 at) {
    m->transform().set_local_position(at);
    m->transform().set_local_euler({0, 0, 0});
    axes(0, 0);
    run(1.0);
  }
  void axes(float throttle, float steer, float brake = 0.0f) {
    engine.input().set_axis("test", "Throttle", throttle);
    engine.input().set_axis("test", "Steer", steer);
    engine.input().set_axis("test", "Brake", brake);
  }
  void run(double s) { gw::test::run_for(engine, s); }
  glm::vec3 pos() const { return m->transform().world_position(); }
  float heading() const {
    const glm::vec3 f = m->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  float up_y() const { return m->transform().up().y; }

  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  gw::SceneObject* m = nullptr;
  gw::VehicleController* vc = nullptr;
};

}  // namespace

TEST_P(MachineDriving, DrivesForwardTurnsAndStopsOnTheFlat) {
  put({60, 0, 0});  // open ground east of the course
  const float top = vc->max_speed;

  axes(1, 0);
  run(3.0);
  EXPECT_GT(pos().z, std::min(top, 3.0f) * 1.5f) << "forward is +Z";
  EXPECT_NEAR(pos().x, 60.0f, 0.05f) << "straight";
  EXPECT_NEAR(heading(), 0.0f, 0.05f);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  EXPECT_GT(up_y(), 0.999f);

  axes(1, 1);
  float turned = 0.0f;  // degrees, frame by frame, so that a walker's full circle counts
  for (int i = 0; i < 120; ++i) {
    const float before = heading();
    engine.frame(gw::test::kFrame);
    turned += std::remainder(heading() - before, 360.0f);
    ASSERT_GT(up_y(), 0.999f) << "no lean out of the turn";
  }
  EXPECT_GT(turned, 30.0f) << "steering right turns it clockwise seen from above";

  axes(0, 0);
  run(5.0);
  EXPECT_NEAR(vc->speed, 0.0f, 1e-3f) << "released, it stops";
  const glm::vec3 stopped = pos();
  const float facing = heading();
  run(2.0);
  EXPECT_LT(glm::length(pos() - stopped), 0.01f) << "and stays stopped";
  EXPECT_NEAR(heading(), facing, 0.01f);
}

TEST_P(MachineDriving, ClimbsTheRampOntoThePlatform) {
  put({0, 0, 0});  // the foot of the course, facing the ramp
  axes(1, 0);
  float lowest_up = 1.0f;
  const double start = engine.time().game_time();
  while (pos().z < kPlatformStart + 4.0f && engine.time().game_time() - start < 30.0) {
    run(0.1);
    lowest_up = std::min(lowest_up, up_y());
  }
  EXPECT_GE(pos().z, kPlatformStart + 4.0f) << "up within 30 s";
  axes(0, 0, 1);  // a fast truck hops off the crest: brake and let it settle
  for (int i = 0; i < 300; ++i) {
    engine.frame(gw::test::kFrame);
    lowest_up = std::min(lowest_up, up_y());
  }
  EXPECT_NEAR(pos().y, kPlatformTop, 0.05f) << "on the platform";
  EXPECT_NEAR(pos().x, 0.0f, 0.1f) << "straight up the middle";
  EXPECT_NEAR(heading(), 0.0f, 0.1f);
  EXPECT_GT(lowest_up, std::cos(glm::radians(kRampSlope)) - 0.015f) << "it never leaned past the slope";
}

namespace {

// The machines that parking places look for, by tag, and how far the place walks up from the
// collider it is told of to find the machine.
struct ParkingRule {
  const char* machine;
  const char* tag;
  int levels;
};
const ParkingRule kParkingRules[] = {{"Excavator", "Excavator", 3},
                                     {"Jaws", "Excavator", 3},
                                     {"Planner", "Excavator", 3},
                                     {"Driller", "Excavator", 3},
                                     {"MobileMagnetCrane", "Excavator", 3},
                                     {"Buldozer", "Buldozer", 2},
                                     {"Van", "Van", 2},
                                     {"Loader", "Loader", 2},
                                     {"Mixture", "Mixture", 2}};
const char* kParked[] = {"Excavator", "Jaws", "Planner", "Driller", "MobileMagnetCrane",
                         "Buldozer",  "Van",  "Loader",  "Mixture"};

class MachineParking : public MachineDriving {};

}  // namespace

TEST_P(MachineParking, APlaceFindsTheMachineByWalkingUpFromTheTaggedCollider) {
  const ParkingRule* rule = nullptr;
  for (const ParkingRule& r : kParkingRules)
    if (std::string(r.machine) == GetParam()) rule = &r;
  ASSERT_NE(rule, nullptr);

  put({60, 0, 0});
  // A parking place on the ground 12 m ahead: a low box, as a marker would have.
  gw::SceneObject& bay = engine.create_object("Bay");
  bay.transform().set_local_position({60, 0.5f, 14});
  auto& box = bay.add_component<gw::BoxCollider>();
  box.is_trigger = true;
  box.size = {5, 1, 5};
  auto& log = bay.add_component<BayLog>();
  axes(1, 0);
  run(8.0);
  axes(0, 0);
  ASSERT_GT(pos().z, 14.0f) << "it drove through";
  int found = 0;
  for (gw::SceneObject* o : log.touched) {
    if (!o->compare_tag(rule->tag)) continue;
    gw::SceneObject* up = o;
    for (int i = 0; i < rule->levels && up; ++i) up = up->parent();
    EXPECT_EQ(up, m) << o->path();
    ++found;
  }
  EXPECT_GE(found, 1) << "the place was told of a collider carrying the tag";
}

GW_COMPONENT_NO_FIELDS(BayLog);

INSTANTIATE_TEST_SUITE_P(Yard, MachineDriving, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });
INSTANTIATE_TEST_SUITE_P(Yard, MachineParking, ::testing::ValuesIn(kParked),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });
