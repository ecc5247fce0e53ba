// The vehicles' follow camera on headless scenes: behind, to the side and above its machine,
// level, easing after the machine and jumping to it when switched on; never inside a wall or
// under the ground, and never pulled in by its own machine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "test_support.hpp"

namespace {

constexpr float kSlope = 12.0f;  // degrees, the ramp rising toward +Z from z = 20
constexpr float kClearance = 0.4f;

// Flat ground (top y = 0); a wall 6 m high whose face toward -Z is the plane z = -10.3 for
// x in -10..10; a ramp 10 m wide rising toward +Z from z = 20.
std::string course() {
  const float rad = glm::radians(kSlope);
  const glm::vec3 mid{0.0f, 20.0f * std::sin(rad), 20.0f + 20.0f * std::cos(rad)};
  const glm::vec3 centre = mid - glm::vec3(0.0f, std::cos(rad), -std::sin(rad)) * 0.5f;
  return R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400], "ground": true}]},
    {"name": "Wall", "position": [0, 3, -10], "components": [{"type": "BoxCollider", "size": [20, 6, 0.6]}]},
    {"name": "Ramp", "position": [)" +
         std::to_string(centre.x) + ", " + std::to_string(centre.y) + ", " + std::to_string(centre.z) +
         R"(], "rotation": [-12, 0, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 40], "ground": true}]})";
}

// The height of whatever the camera could stand on at (x, z).
float surface(glm::vec3 p) {
  if (std::abs(p.x) <= 5.0f && p.z > 20.0f && p.z < 20.0f + 40.0f * std::cos(glm::radians(kSlope)))
    return (p.z - 20.0f) * std::tan(glm::radians(kSlope));
  return 0.0f;
}

bool inside_wall(glm::vec3 p) { return std::abs(p.x) <= 10.0f && p.y <= 6.0f && p.z >= -10.3f && p.z <= -9.7f; }

// A tracked machine whose own box reaches 2.5 m behind it and 3 m up, with its camera as a child.
std::string machine(const std::string& camera_fields) {
  return R"({"name": "Machine", "components": [{"type": "Rigidbody", "mass": 8000},
      {"type": "VehicleController", "tracked": true, "accept_input": true, "max_speed": 4, "wheelbase": 3, "track_width": 2}],
    "children": [{"name": "Body", "components": [{"type": "BoxCollider", "size": [2.4, 3, 5], "center": [0, 1.5, 0]}]},
                 {"name": "Camera", "components": [{"type": "FollowCamera", "target": "..", "clearance": 0.4)" +
         camera_fields + "}]}]}";
}

class FollowCameraTest : public ::testing::Test {
protected:
  void SetUp() override { engine.input().reset(); }
  void TearDown() override { engine.input().reset(); }

  void load(const std::string& camera_fields, glm::vec3 at, float yaw) {
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [)" + course() + ", " + machine(camera_fields) + "]}"));
    machine_ = engine.find_path("/Machine");
    camera_ = engine.find_path("/Machine/Camera");
    machine_->transform().set_local_position(at);
    machine_->transform().set_local_euler({0, yaw, 0});
    engine.frame(gw::test::kFrame);
  }
  glm::vec3 cam() const { return camera_->transform().world_position(); }
  // Every frame for `seconds`: the camera is never in the wall nor under what is below it.
  void run_checked(double seconds) {
    const double until = engine.time().real_time() + seconds;
    while (engine.time().real_time() + 1e-9 < until) {
      engine.frame(gw::test::kFrame);
      const glm::vec3 c = cam();
      ASSERT_FALSE(inside_wall(c)) << "camera at " << c.x << ", " << c.y << ", " << c.z;
      ASSERT_GE(c.y, surface(c) + kClearance - 1e-3f) << "camera at " << c.x << ", " << c.y << ", " << c.z;
    }
  }

  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  gw::SceneObject* machine_ = nullptr;
  gw::SceneObject* camera_ = nullptr;
};

}  // namespace

TEST_F(FollowCameraTest, SitsBehindAndAboveLookingLevelAtTheMachine) {
  struct Case {
    float yaw;       // the machine's heading
    float side;      // m to its right
    glm::vec3 want;  // where the camera is, the machine at (40, 0, -40)
  };
  // Facing +X the machine's right is -Z; facing -Z it is -X.
  const Case cases[] = {
      {0, 0, {40, 3, -48}}, {90, 0, {32, 3, -40}}, {90, 2, {32, 3, -42}}, {180, 1.5f, {38.5f, 3, -32}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("heading " + std::to_string(c.yaw) + ", side " + std::to_string(c.side));
    ASSERT_NO_FATAL_FAILURE(load(
        R"(, "distance": 8, "height": 3, "look_height": 1.5, "side": )" + std::to_string(c.side), {40, 0, -40}, c.yaw));
    EXPECT_NEAR(glm::length(cam() - c.want), 0.0f, 1e-3f);
    const glm::vec3 look = glm::normalize(glm::vec3(40, 1.5f, -40) - cam());
    EXPECT_NEAR(glm::dot(camera_->transform().forward(), look), 1.0f, 1e-5f) << "it looks at the machine";
    EXPECT_NEAR(camera_->transform().right().y, 0.0f, 1e-5f) << "with the horizon level";
  }
}

TEST_F(FollowCameraTest, EasesAfterItsMachineAndJumpsToItWhenSwitchedOn) {
  ASSERT_NO_FATAL_FAILURE(load(R"(, "distance": 8, "height": 3, "smoothing": 5)", {40, 0, -40}, 0));
  const glm::vec3 before = cam();
  machine_->transform().set_local_position({50, 0, -40});  // 10 m to the side at once
  engine.frame(gw::test::kFrame);
  engine.frame(gw::test::kFrame);
  const float moved = glm::length(cam() - before);
  EXPECT_GT(moved, 0.1f);
  EXPECT_LT(moved, 2.0f) << "it does not jump after its machine";
  gw::test::run_for(engine, 2.0);
  EXPECT_NEAR(glm::length(cam() - glm::vec3(50, 3, -48)), 0.0f, 0.01f) << "and closes in on its place";

  camera_->set_active(false);
  machine_->transform().set_local_position({20, 0, -60});
  gw::test::run_for(engine, 0.5);
  camera_->set_active(true);
  engine.frame(gw::test::kFrame);
  EXPECT_NEAR(glm::length(cam() - glm::vec3(20, 3, -68)), 0.0f, 1e-3f) << "switched on, it starts at its place";
}

TEST_F(FollowCameraTest, NeverInsideAWallOrUnderTheGround) {
  struct Case {
    const char* what;
    glm::vec3 at;
    float yaw;
    const char* fields;
    float throttle;  // held while watching
    float steer;
  };
  const Case cases[] = {
      {"its back to the wall", {0, 0, -7}, 0, R"(, "distance": 9, "height": 3)", 0, 0},
      {"backing into the wall", {0, 0, 0}, 0, R"(, "distance": 9, "height": 3)", -1, 0},
      {"turning against the wall", {0, 0, -6}, 0, R"(, "distance": 9, "height": 2, "side": 3)", 0, 1},
      {"facing down from the ramp's foot", {0, 0, 19}, 180, R"(, "distance": 9, "height": 1.5)", 0, 0},
      {"driving away down the ramp", {0, 2.13f, 30}, 180, R"(, "distance": 12, "height": 1)", 1, 0},
      {"asked to sit at the ground", {60, 0, 0}, 0, R"(, "distance": 6, "height": 0)", 1, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(c.fields, c.at, c.yaw));
    engine.input().set_axis("test", "Throttle", c.throttle);
    engine.input().set_axis("test", "Steer", c.steer);
    run_checked(4.0);
    engine.input().set_axis("test", "Throttle", 0);
    engine.input().set_axis("test", "Steer", 0);
    run_checked(1.0);
    if (c.at.z < -5 || c.throttle < 0) {
      EXPECT_GT(cam().z, -9.7f + kClearance - 1e-3f) << "in front of the wall, on the machine's side";
    }
  }
}

TEST_F(FollowCameraTest, ItsOwnMachineDoesNotPullItIn) {
  // The line from the look point to the camera runs through the machine's own 5 m box.
  ASSERT_NO_FATAL_FAILURE(load(R"(, "distance": 6, "height": 2, "look_height": 1.5)", {40, 0, -40}, 0));
  EXPECT_NEAR(glm::length(cam() - glm::vec3(40, 2, -46)), 0.0f, 1e-3f);
  EXPECT_EQ(camera_->get_component<gw::FollowCamera>()->resting_place(), cam());
}

TEST_F(FollowCameraTest, ThePlayerTurnsRaisesAndZoomsTheViewWithinLimits) {
  ASSERT_NO_FATAL_FAILURE(
      load(R"(, "distance": 8, "height": 3, "look_height": 1.5, "smoothing": 0, "orbit_axis": "Horizontal",
          "tilt_axis": "Vertical", "zoom_axis": "Fire1", "orbit_speed": 90, "zoom_speed": 0.5)",
           {40, 0, -40}, 0));
  const glm::vec3 machine{40, 0, -40};
  auto flat = [&](glm::vec3 c) { return glm::vec2(c.x - machine.x, c.z - machine.z); };
  EXPECT_NEAR(glm::length(cam() - glm::vec3(40, 3, -48)), 0.0f, 1e-3f) << "untouched, it sits behind";

  // A second of full right turn: a quarter round, now on the machine's left looking right.
  engine.input().set_axis("test", "Horizontal", 1.0f);
  gw::test::run_for(engine, 1.0);
  engine.input().set_axis("test", "Horizontal", 0.0f);
  engine.frame(gw::test::kFrame);
  EXPECT_NEAR(glm::length(flat(cam()) - glm::vec2(-8, 0)), 0.0f, 0.1f);
  const glm::vec3 look = glm::normalize(glm::vec3(40, 1.5f, -40) - cam());
  EXPECT_NEAR(glm::dot(camera_->transform().forward(), look), 1.0f, 1e-4f) << "still looking at the machine";
  gw::test::run_for(engine, 1.0);
  EXPECT_NEAR(glm::length(flat(cam()) - glm::vec2(-8, 0)), 0.0f, 0.1f) << "the view keeps its turn when let go";

  // Zoomed in for long: no nearer than half the distance; raised for long: no higher than 2.5x
  // the height would allow (7.5), but the view looks down no steeper than 50 degrees.
  engine.input().set_axis("test", "Fire1", 1.0f);
  engine.input().set_axis("test", "Vertical", 1.0f);
  gw::test::run_for(engine, 10.0);
  EXPECT_NEAR(glm::length(flat(cam())), 4.0f, 0.05f);
  EXPECT_NEAR(cam().y, 1.5f + 4.0f * std::tan(glm::radians(50.0f)), 0.05f);
  // Out for long: no farther than twice the distance; lowered: 0.4x the height (1.2) would look
  // up at the machine, so the view stays 3 degrees above the look point.
  engine.input().set_axis("test", "Fire1", -1.0f);
  engine.input().set_axis("test", "Vertical", -1.0f);
  gw::test::run_for(engine, 10.0);
  EXPECT_NEAR(glm::length(flat(cam())), 16.0f, 0.05f);
  EXPECT_NEAR(cam().y, 1.5f + 16.0f * std::tan(glm::radians(3.0f)), 0.05f);
  // No raising went unseen: the first moment of raising shows at once.
  engine.input().set_axis("test", "Fire1", 0.0f);
  engine.input().set_axis("test", "Vertical", 1.0f);
  const float low = cam().y;
  gw::test::run_for(engine, 0.25);
  EXPECT_GT(cam().y, low + 0.3f);
}

TEST_F(FollowCameraTest, AFocusStaysInThePictureAsItMovesAwayFromTheMachine) {
  ASSERT_TRUE(engine.load_scene_json(
      R"({"objects": [)" + course() + ", " +
      machine(
          R"(, "distance": 8, "height": 3, "look_height": 1.5, "smoothing": 0, "focus": "/Tool", "focus_share": 0.5)") +
      R"(, {"name": "Tool"}]})"));
  camera_ = engine.find_path("/Machine/Camera");
  for (const glm::vec3 tool : {glm::vec3(6, 0.5f, 7), glm::vec3(-7, 0.5f, 5), glm::vec3(0, 4, 9)}) {
    SCOPED_TRACE(tool.x);
    engine.find_path("/Tool")->transform().set_world_position(tool);
    engine.frame(gw::test::kFrame);
    const gw::Transform& c = camera_->transform();
    auto angle_to = [&](glm::vec3 p) {
      return glm::degrees(std::acos(glm::dot(c.forward(), glm::normalize(p - c.world_position()))));
    };
    EXPECT_LT(angle_to(tool), 25.0f) << "the tool is well inside a 60 degree view";
    EXPECT_LT(angle_to(glm::vec3(0, 1.5f, 0)), 25.0f) << "and so is the machine";
  }
}

TEST_F(FollowCameraTest, WithAHeadingItStaysBehindThatPartAsItSwings) {
  load(R"(, "distance": 8, "height": 3, "look_height": 1.5, "smoothing": 0, "heading": "../Body")", {0, 0, 0}, 0);
  gw::Transform& body = engine.find_path("/Machine/Body")->transform();
  for (const float swing : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(swing);
    body.set_local_euler({0, swing, 0});
    engine.frame(gw::test::kFrame);
    glm::vec3 ahead = body.forward();
    ahead.y = 0.0f;
    const glm::vec2 behind = -glm::normalize(glm::vec2(ahead.x, ahead.z)) * 8.0f;
    EXPECT_NEAR(glm::distance(glm::vec2(cam().x, cam().z), behind), 0.0f, 0.05f) << "the machine itself has not turned";
  }
}

TEST_F(FollowCameraTest, ThePlayersSensitivityScalesEveryViewControlAndInvertTurnsTheTiltRound) {
  // A quarter second of each control, from the untouched view 8 m behind and 3 m up: the turn,
  // the rise and the zoom each go `sensitivity` times as far; inverted, the tilt lowers the view.
  const struct {
    float sensitivity;
    bool invert;
  } cases[] = {{1.0f, false}, {2.0f, false}, {0.5f, false}, {1.0f, true}, {3.0f, true}};
  const glm::vec3 machine{40, 0, -40};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sensitivity) + (c.invert ? " inverted" : ""));
    ASSERT_NO_FATAL_FAILURE(
        load(R"(, "distance": 8, "height": 3, "look_height": 1.5, "smoothing": 0, "orbit_axis": "Horizontal",
          "tilt_axis": "Vertical", "zoom_axis": "Fire1", "orbit_speed": 90, "zoom_speed": 0.2)",
             machine, 0));
    auto* follow = camera_->get_component<gw::FollowCamera>();
    follow->sensitivity = c.sensitivity;
    follow->invert_tilt = c.invert;
    auto hold = [&](const char* axis) {
      engine.input().set_axis("test", axis, 1.0f);
      gw::test::run_for(engine, 0.25);
      engine.input().set_axis("test", axis, 0.0f);
      engine.frame(gw::test::kFrame);
    };
    hold("Horizontal");
    const glm::vec2 flat{cam().x - machine.x, cam().z - machine.z};
    EXPECT_NEAR(glm::degrees(std::atan2(-flat.x, -flat.y)), 22.5f * c.sensitivity, 0.5f) << "turned round the machine";
    hold("Vertical");
    EXPECT_NEAR(cam().y, 3.0f * (1.0f + (c.invert ? -0.05f : 0.05f) * c.sensitivity), 0.02f);
    const float before = glm::length(glm::vec2(cam().x - machine.x, cam().z - machine.z));
    hold("Fire1");
    EXPECT_NEAR(glm::length(glm::vec2(cam().x - machine.x, cam().z - machine.z)), before - 8.0f * 0.05f * c.sensitivity,
                0.03f)
        << "brought nearer";
  }
}
