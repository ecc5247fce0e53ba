// The drivable-vehicle controller on headless courses with simple box machines: the accept-input
// switch, the pedals, turning (tracked on the spot, wheeled only when rolling, right is
// clockwise from above), holding still on a slope, staying upright, scripts that freeze or turn
// a machine, the wheels' looks, and a worker walking on the same axes.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "test_support.hpp"

namespace {

constexpr float kSlope = 12.0f;  // degrees, rising toward +Z from z = 20

// Flat ground with its top at y = 0, and a 12 degree ramp 10 m wide rising toward +Z from
// z = 20 (its top surface is y = (z - 20) tan 12 over x in -5..5).
std::string course() {
  // The Euler angle in the ramp's JSON below is written out as -12 and does not read kSlope, so
  // the two must be changed together. A negative turn about X lifts the +Z end.
  const float rad = glm::radians(kSlope);
  // Has to match the 40 in the ramp's box size, since the centre is worked out from half of it.
  const float length = 40.0f;
  // The ramp's top face passes through (0, 0, 20) and rises at the slope.
  const glm::vec3 mid{0.0f, 0.5f * length * std::sin(rad), 20.0f + 0.5f * length * std::cos(rad)};
  // Steps from the middle of the top face half the box's 1 m thickness inward along the face
  // normal (0, cos, -sin). With 12 degrees, mid is about (0, 4.16, 39.56) and the centre comes out
  // near (0, 3.67, 39.67).
  const glm::vec3 centre = mid - glm::vec3(0.0f, std::cos(rad), -std::sin(rad)) * 0.5f;
  return R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400], "ground": true}]},
    {"name": "Ramp", "position": [)" +
         std::to_string(centre.x) + ", " + std::to_string(centre.y) + ", " + std::to_string(centre.z) +
         R"(], "rotation": [-12, 0, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 40], "ground": true}]})";
}

// Height of the surface under a machine on the course: 0 up to z = 20, then for z = 30 it is 10 *
// tan 12 = 2.13. It has no upper end, so it holds only as far as the ramp reaches, about z = 59.
float ramp_height(float z) { return z <= 20.0f ? 0.0f : (z - 20.0f) * std::tan(glm::radians(kSlope)); }

// A tracked machine: one box for both tracks, standing on the ground at its origin.
std::string tracked_machine(const std::string& extra = "") {
  // The extra text lands straight after the last controller field, so it must be empty or begin
  // with a comma. The box is 1 m high and centred at 0.5, which puts its underside at the
  // machine's origin; tests rely on that when they compare pos().y with the ground.
  return R"({"name": "Machine", "components": [{"type": "Rigidbody", "mass": 8000},
      {"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer", "tracked": true, "max_speed": 5, "max_reverse_speed": 2, "acceleration": 2.5,
       "turn_rate": 45, "wheelbase": 3, "track_width": 2)" +
         extra + R"(}],
    "children": [{"name": "Tracks", "components": [{"type": "BoxCollider", "size": [2.4, 1, 3.6], "center": [0, 0.5, 0]}]}]})";
}

// A wheeled machine standing on four spheres, with spinning wheels and steered front pivots.
std::string wheeled_machine(const std::string& extra = "") {
  // Builds the four wheel children as JSON. The pivot carries the sphere and the steering, while
  // the empty Spin child below it takes the rolling, so the two rotations can be read apart.
  std::string wheels;
  for (const char* w : {"FL", "FR", "RL", "RR"}) {
    // The second letter picks the side, with left at -X, and the first picks front or rear. The
    // distances must agree with the controller's wheelbase (1.5 + 1.5 = 3) and track_width (0.9 +
    // 0.9 = 1.8).
    const float x = w[1] == 'L' ? -0.9f : 0.9f, z = w[0] == 'F' ? 1.5f : -1.5f;
    // The comma goes before each wheel but the first, which keeps the JSON list valid. A height of
    // 0.4 equal to the sphere's radius makes the wheels touch y = 0 when the machine's origin is
    // there.
    wheels += std::string(wheels.empty() ? "" : ",") + R"({"name": ")" + w + R"(", "position": [)" + std::to_string(x) +
              ", 0.4, " + std::to_string(z) + R"(], "components": [{"type": "SphereCollider", "radius": 0.4}],
        "children": [{"name": "Spin"}]})";
  }
  // The chassis box spans y = 0.5 to 1.5, clear of flat ground, so there the spheres carry the
  // machine. The wheel paths are relative to the machine and must match the child names built
  // above.
  return R"({"name": "Machine", "components": [{"type": "Rigidbody", "mass": 3000},
      {"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer", "max_speed": 12, "max_reverse_speed": 4, "acceleration": 4, "max_steer": 30,
       "wheelbase": 3, "track_width": 1.8, "wheel_radius": 0.4,
       "wheels": ["FL/Spin", "FR/Spin", "RL/Spin", "RR/Spin"], "steered_wheels": ["FL", "FR"])" +
         extra + R"(}],
    "children": [{"name": "Chassis", "components": [{"type": "BoxCollider", "size": [1.8, 1, 4], "center": [0, 1.0, 0]}]}, )" +
         wheels + "]}";
}

// Lets one test body run over both machines. A call through the function pointer cannot use the
// builders' default argument, so callers pass an empty string for a plain machine.
struct Kind {
  const char* name;
  std::string (*machine)(const std::string&);
};
// The order matters: the turning test picks the tracked machine as entry 0 and the wheeled one as
// entry 1.
const Kind kKinds[] = {{"tracked", tracked_machine}, {"wheeled", wheeled_machine}};

// Fixture that holds an engine, its physics world and the machine under test. The engine is
// declared before the world because the world is built from it and must be destroyed first.
// machine_ is a plain pointer into the loaded scene, looked up again by each load().
class Driving : public ::testing::Test {
protected:
  void SetUp() override { engine.input().reset(); }
  void TearDown() override { engine.input().reset(); }

  // Puts the course and one object named Machine into the engine, poses it and lets it settle. The
  // assertions here return only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop before using a null machine_. The default start leaves 60 m of flat ground before the
  // ramp.
  void load(const std::string& machine, glm::vec3 at = {0, 0, -40}, float yaw = 0.0f) {
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [)" + course() + ", " + machine + "]}"));
    machine_ = engine.find_path("/Machine");
    ASSERT_NE(machine_, nullptr);
    machine_->transform().set_local_position(at);
    machine_->transform().set_local_euler({0, yaw, 0});
    run(0.5);  // starts, settles
  }
  gw::VehicleController& vc() { return *machine_->get_component<gw::VehicleController>(); }
  // Dereferences without a check, so it is only for machines built with a Rigidbody; the worker
  // below has none.
  gw::Rigidbody& body() { return *machine_->get_component<gw::Rigidbody>(); }
  glm::vec3 pos() const { return machine_->transform().world_position(); }
  // Compass heading in degrees: 0 along +Z, 90 along +X (turned right, seen from above).
  float heading() const {
    const glm::vec3 f = machine_->transform().forward();
    // The arguments are X then Z, so that forward (1, 0, 0) gives 90. The result lies within -180
    // to 180 and jumps there, so plain differences of headings hold only while a turn stays inside
    // that range.
    return glm::degrees(std::atan2(f.x, f.z));
  }
  // The cosine of the lean: 1 when upright, about 0.978 when lying on the 12 degree ramp.
  float up_y() const { return machine_->transform().up().y; }
  // Sets all three axes each time, so leaving out the brake releases it and axes(0, 0) lets go of
  // everything. The values are held through later run() calls until they are set again.
  void axes(float throttle, float steer, float brake = 0.0f) {
    engine.input().set_axis("test", "Throttle", throttle);
    engine.input().set_axis("test", "Steer", steer);
    engine.input().set_axis("test", "Brake", brake);
  }
  void run(double seconds) { gw::test::run_for(engine, seconds); }

  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  gw::SceneObject* machine_ = nullptr;
};

}  // namespace

TEST_F(Driving, AMachineThatIgnoresInputStandsWithItsBrakesOn) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(load(k.machine("")));
    ASSERT_FALSE(vc().accept_input) << "machines start ignoring input";
    const glm::vec3 start = pos();
    // The pedals stay down from here to the end of the pass, so the accept-input switch alone
    // decides whether the machine moves.
    axes(1, 1);
    run(3.0);
    EXPECT_LT(glm::length(pos() - start), 0.01f);
    EXPECT_NEAR(heading(), 0.0f, 0.01f);

    gw::VehicleController::drive(machine_, true);  // drive on: the held pedals act at once
    run(2.0);
    EXPECT_GT(glm::length(pos() - start), 3.0f);

    gw::VehicleController::drive(machine_, false);  // off while moving: it brakes, whatever is held
    run(0.1);
    // Sampled just after switching off, to show the machine really was moving; otherwise the
    // standstill checked below would prove nothing.
    const float moving = glm::length(body().velocity());
    run(2.0);
    EXPECT_GT(moving, 2.0f);
    EXPECT_LT(glm::length(body().velocity()), 0.05f);
    const glm::vec3 stopped = pos();
    run(2.0);
    EXPECT_LT(glm::length(pos() - stopped), 0.01f);
    axes(0, 0);
  }
}

TEST_F(Driving, ThePedalsSetTheSpeedAlongTheGround) {
  ASSERT_NO_FATAL_FAILURE(load(wheeled_machine(R"(, "accept_input": true)")));
  axes(1, 0);
  run(5.0);
  // speed is the controller's own figure and the next check reads the physics body, so a
  // controller that counts up speed without moving the machine fails.
  EXPECT_NEAR(vc().speed, 12.0f, 1e-3f) << "full throttle reaches max_speed";
  EXPECT_NEAR(glm::dot(body().velocity(), glm::vec3(0, 0, 1)), 12.0f, 0.2f) << "and the body really goes that fast";

  // Braking stops sooner than letting go.
  axes(0, 0, 1);
  const float z0 = pos().z;
  run(2.5);
  const float braked = pos().z - z0;
  EXPECT_NEAR(vc().speed, 0.0f, 1e-3f);
  // Back to full speed first, so that the braking and coasting distances both start from 12 m/s
  // and can be compared.
  axes(1, 0);
  run(5.0);
  axes(0, 0);
  const float z1 = pos().z;
  run(4.0);
  const float coasted = pos().z - z1;
  EXPECT_NEAR(vc().speed, 0.0f, 1e-3f) << "released, it stops";
  EXPECT_LT(braked, coasted * 0.7f);

  axes(-1, 0);
  run(4.0);
  EXPECT_NEAR(vc().speed, -4.0f, 1e-3f) << "backwards no faster than max_reverse_speed";
  // Should the machine be on the ramp by now, 4 m/s along the slope has a Z part of 4 * cos 12 =
  // 3.91, which still passes the 3.8 limit.
  EXPECT_LT(glm::dot(body().velocity(), glm::vec3(0, 0, 1)), -3.8f);
  axes(0, 0);
}

TEST_F(Driving, TrackedMachinesTurnOnTheSpotAndWheeledOnesOnlyWhenRolling) {
  struct Case {
    const Kind& kind;
    float throttle;
    float turned_at_least;  // degrees to the right after 2 s of full right steering
    float turned_at_most;
    float moved_at_most;  // m
  };
  // The tracked bounds come from turn_rate: 45 degrees a second for 2 s is 90, give or take 1. A
  // moved_at_most of 100 is no real limit, as even 12 m/s covers just 24 m in that time.
  const Case cases[] = {
      {kKinds[0], 0.0f, 89.0f, 91.0f, 0.2f},    // 45 degrees a second, on the spot
      {kKinds[0], 1.0f, 89.0f, 91.0f, 100.0f},  // the same on the move
      {kKinds[1], 0.0f, -0.01f, 0.01f, 0.01f},  // wheels do not turn a standing machine
      {kKinds[1], 0.5f, 20.0f, 180.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind.name) + " at throttle " + std::to_string(c.throttle));
    ASSERT_NO_FATAL_FAILURE(load(c.kind.machine(R"(, "accept_input": true)")));
    // Gets the machine rolling straight before the steering goes over, so the measured turn does
    // not include the start from rest.
    if (c.throttle > 0) {
      axes(c.throttle, 0);
      run(2.0);
    }
    const glm::vec3 start = pos();
    const float h0 = heading();
    axes(c.throttle, 1);
    run(2.0);
    const float turned = heading() - h0;
    EXPECT_GE(turned, c.turned_at_least) << "right is clockwise seen from above: +Z toward +X";
    EXPECT_LE(turned, c.turned_at_most);
    EXPECT_LE(glm::length(pos() - start), c.moved_at_most);
    EXPECT_GT(up_y(), 0.999f);
    // Lets go before the next pass, since load() runs the engine for half a second and a machine
    // that accepts input would drive off on axes still held.
    axes(0, 0);
  }
}

TEST_F(Driving, AReleasedMachineHoldsStillOnTheRamp) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(load(k.machine(R"(, "accept_input": true)"), {0, 0, 10}));
    // Drives from the flat up to z = 30, where the surface is about 2.13 m high. The limit on game
    // time in the loop keeps a machine that cannot climb from hanging the test.
    axes(1, 0);
    while (pos().z < 30.0f && engine.time().game_time() < 60.0) run(0.1);
    axes(0, 0);
    run(3.0);
    // Taken after 3 s for stopping, so the later check measures creep and not the braking
    // distance.
    const glm::vec3 held = pos();
    EXPECT_NEAR(held.y, ramp_height(held.z), 0.05f) << "on the ramp's surface";
    EXPECT_NEAR(up_y(), std::cos(glm::radians(kSlope)), 0.01f) << "lying on the slope";
    EXPECT_NEAR(heading(), 0.0f, 0.05f) << "it climbed straight";
    EXPECT_NEAR(held.x, 0.0f, 0.05f);
    run(5.0);
    EXPECT_LT(glm::length(pos() - held), 0.02f) << "no creep down the slope";
  }
}

TEST_F(Driving, MachinesStayUprightAcrossTheSlopeAndWhenStruck) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // Across the ramp, leaning sideways, from one edge to the other.
    ASSERT_NO_FATAL_FAILURE(load(k.machine(R"(, "accept_input": true)"), {-8, 0, 26}, 90.0f));
    ASSERT_NEAR(heading(), 90.0f, 0.01f);
    axes(0.6f, 0);
    // Keeps the worst lean seen, sampled every 0.1 s for 4 s, because a machine that tips and
    // rights itself would pass a check made only at the end. The limit of 0.978 - 0.01 allows
    // about 14.5 degrees.
    float lowest = 1.0f;
    for (int i = 0; i < 40; ++i) {
      run(0.1);
      lowest = std::min(lowest, up_y());
    }
    EXPECT_GT(lowest, std::cos(glm::radians(kSlope)) - 0.01f) << "it leans no further than the slope";
    EXPECT_NEAR(heading(), 90.0f, 0.5f) << "and keeps its heading";
    axes(0, 0);

    // A heavy block dropped on one side.
    ASSERT_NO_FATAL_FAILURE(load(k.machine(R"(, "accept_input": true)")));
    gw::SceneObject& block = engine.create_object("Block");
    // One metre to the side and four above the origin, so the landing pushes the machine to roll.
    // The 0.99 below allows about 8 degrees of lean once things have settled.
    block.transform().set_local_position(pos() + glm::vec3(1.0f, 4.0f, 0.0f));
    block.add_component<gw::BoxCollider>();
    block.add_component<gw::Rigidbody>().mass = 2000.0f;
    run(4.0);
    EXPECT_GT(up_y(), 0.99f);
    EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  }
}

TEST_F(Driving, AMachineAtRestStaysPutStepAfterStep) {
  // Stable at 50 steps a second: driven on, no input, for 20 s.
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ASSERT_NO_FATAL_FAILURE(load(k.machine(R"(, "accept_input": true)")));
    const glm::vec3 start = pos();
    const float h0 = heading();
    // Twenty seconds is 1000 steps, enough for a tiny drift per step to add up past the 5 mm
    // limit. Input is accepted here with the pedals at zero, unlike the switched-off machine of
    // the first test.
    run(20.0);
    EXPECT_LT(glm::length(pos() - start), 0.005f);
    EXPECT_NEAR(heading(), h0, 0.01f);
    EXPECT_GT(up_y(), 0.9999f);
  }
}

TEST_F(Driving, ScriptsThatFreezeOrTurnAMachineAreObeyed) {
  ASSERT_NO_FATAL_FAILURE(load(tracked_machine(R"(, "accept_input": true)")));
  // The throttle stays down for the whole test, so freezing alone has to stop the machine and
  // releasing alone has to start it.
  axes(1, 0);
  run(1.0);
  body().freeze_all_constraints();  // a parking place holds it
  const glm::vec3 parked{3, 0, 7};
  machine_->transform().set_local_position(parked);
  machine_->transform().set_local_euler({0, 90, 0});
  run(2.0);
  // An exact comparison on purpose: a frozen machine must keep the very position the script wrote,
  // without even a small correction.
  EXPECT_EQ(pos(), parked) << "a frozen machine is not driven";
  EXPECT_NEAR(heading(), 90.0f, 1e-3f);

  body().release_all_constraints();  // released, it drives on from the pose the script gave it
  run(2.0);
  // At a heading of 90 degrees forward is +X, so the progress shows in x while z has to stay put.
  EXPECT_GT(pos().x - parked.x, 4.0f);
  EXPECT_NEAR(pos().z, parked.z, 0.05f);
  EXPECT_NEAR(heading(), 90.0f, 0.05f);

  machine_->transform().set_local_euler({0, 180, 0});  // turned by a script while driving
  const glm::vec3 turned_at = pos();
  run(2.0);
  EXPECT_LT(pos().z - turned_at.z, -3.0f) << "it drives the new way";
  // Forward is now -Z, so any X speed left would be a sideways slide from the earlier heading.
  EXPECT_LT(std::abs(body().velocity().x), 0.05f) << "and the old way's speed has gone";
  axes(0, 0);
}

TEST_F(Driving, WheelsSpinWithTheDistanceAndFrontWheelsShowTheSteering) {
  ASSERT_NO_FATAL_FAILURE(load(wheeled_machine(R"(, "accept_input": true)")));
  gw::Transform& spin = engine.find_path("/Machine/RL/Spin")->transform();
  gw::Transform& pivot = engine.find_path("/Machine/FL")->transform();
  axes(0.25f, 0);  // 3 m/s
  run(3.0);
  const float z0 = pos().z;
  const float a0 = spin.local_euler().x;
  run(0.3);
  // 3 m/s for 0.3 s on a 0.4 m wheel: 2.25 rad, 128.9 degrees.
  const float rolled = glm::degrees((pos().z - z0) / 0.4f);
  // Both angles are wrapped because the wheel's Euler angle starts over at 360. The short 0.3 s
  // window keeps the roll well below one turn, so the wrapped difference still tells the distance.
  EXPECT_NEAR(gw::Transform::wrap360(spin.local_euler().x - a0), gw::Transform::wrap360(rolled), 3.0f);
  EXPECT_NEAR(rolled, 128.9f, 3.0f);

  axes(0.25f, -1);
  run(1.0);
  EXPECT_NEAR(vc().steer_angle, -30.0f, 1e-3f);
  // Full left is -1 * max_steer = -30, and the pivot's Euler angle reads as 330, the same angle in
  // the 0 to 360 range.
  EXPECT_NEAR(pivot.local_euler().y, 330.0f, 1e-3f) << "the front wheels turn left";
  EXPECT_NEAR(engine.find_path("/Machine/RL")->transform().local_euler().y, 0.0f, 1e-3f) << "the rear ones do not";
  axes(0, 0);
}

TEST_F(Driving, AWorkerWalksOnTheSameAxes) {
  ASSERT_NO_FATAL_FAILURE(
      load(R"({"name": "Machine", "components": [{"type": "CharacterController", "center": [0, 0.9, 0]},
      {"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer", "max_speed": 3, "max_reverse_speed": 1, "turn_rate": 90}, {"type": "Animator"}]})"));
  // This machine moves by a CharacterController and has no Rigidbody, so the test reads the
  // transform and keeps away from body().
  gw::SceneObject& w = *machine_;
  auto* anim = w.get_component<gw::Animator>();
  axes(1, 0);
  run(1.0);
  EXPECT_NEAR(w.transform().world_position().z, -40.0f, 1e-4f) << "off: it stands";
  EXPECT_FALSE(anim->get_bool("walking"));

  gw::VehicleController::drive(&w, true);
  run(2.0);
  // From z = -40, 2 s at 3 m/s ends at -34. The 0.1 m tolerance leaves hardly any time for
  // gathering speed.
  EXPECT_NEAR(w.transform().world_position().z, -34.0f, 0.1f) << "3 m/s forward";
  EXPECT_NEAR(w.transform().world_position().y, 0.0f, 0.02f);
  EXPECT_TRUE(anim->get_bool("walking"));

  axes(0, 1);
  run(1.0);
  const glm::vec3 f = w.transform().forward();
  // turn_rate 90 for 1 s gives a quarter turn, and with no throttle the walking flag has to drop
  // although the worker is turning.
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 90.0f, 2.0f) << "turned right on the spot";
  EXPECT_FALSE(anim->get_bool("walking"));
  axes(0, 0);
}

// Three objects, one complaint. Hover has only a trigger collider, Box has a solid one on a child,
// and StandIn has no Rigidbody and is not reported. The full message is compared, so rewording it
// in the checker means changing it here too.
TEST_F(Driving, TheCheckerWantsSomethingToStandOn) {
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
      {"name": "Hover", "components": [{"type": "Rigidbody"}, {"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer"}],
       "children": [{"name": "Tool", "components": [{"type": "BoxCollider", "is_trigger": true}]}]},
      {"name": "Box", "components": [{"type": "Rigidbody"}, {"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer"}],
       "children": [{"name": "Hull", "components": [{"type": "BoxCollider"}]}]},
      {"name": "StandIn", "components": [{"type": "VehicleController", "throttle_axis": "Throttle", "brake_axis": "Brake", "steer_axis": "Steer"}]}]})"));
  const auto problems = gw::check_scene(engine);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "/Hover: VehicleController: the machine has no solid collider to stand on");
}

// The axes are the scene's to name: a machine whose fields name other axes drives by those and
// is deaf to the usual ones.
TEST_F(Driving, DrivesByTheAxesItsFieldsName) {
  // Renames the axes in the finished JSON. The quotes in each search text make it match the axis
  // value and not the field name, and a value that is not found makes replace() throw
  // std::out_of_range, so a renamed axis in tracked_machine() shows up at once.
  std::string machine = tracked_machine();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Throttle\"", "\"Go\""},
                                 {"\"Steer\"", "\"Turn\""},
                                 {"\"Brake\"", "\"Stop\""}})
    machine.replace(machine.find(from), from.size(), to);
  ASSERT_NO_FATAL_FAILURE(load(machine));
  gw::VehicleController::drive(machine_, true);
  const glm::vec3 start = pos();
  axes(1, 1);
  run(2.0);
  EXPECT_LT(glm::length(pos() - start), 0.01f) << "Throttle and Steer move it no more";
  EXPECT_NEAR(heading(), 0.0f, 0.01f);
  axes(0, 0);
  // The axes() helper knows only the usual names, so the renamed ones are set directly from here
  // on.
  engine.input().set_axis("test", "Go", 1.0f);
  engine.input().set_axis("test", "Turn", 1.0f);
  run(2.0);
  EXPECT_GT(glm::length(pos() - start), 3.0f);
  EXPECT_GT(heading(), 10.0f) << "it turns right";
  engine.input().set_axis("test", "Go", 0.0f);
  engine.input().set_axis("test", "Turn", 0.0f);
  engine.input().set_axis("test", "Stop", 1.0f);
  run(2.0);
  EXPECT_LT(glm::length(body().velocity()), 0.05f);
}
