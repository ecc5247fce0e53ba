// A track's plates carried round their loop: the loop's shape, the plates on the ground standing
// still while the machine rolls forward or back, the two tracks of a machine turning on the spot
// moving opposite ways, and a jump that moves no plates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "platform/anim/tread_belt.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "test_support.hpp"

namespace {

constexpr float kRun = 3.0f;
constexpr float kRadius = 0.5f;

std::string track(const char* name, float x) {
  std::string plates;
  for (int i = 0; i < 16; ++i) plates += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"("})";
  return R"({"name": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "TreadBelt", "links": "Plates", "centre": [0, 0.5, 0], "run": 3, "radius": 0.5}],
      "children": [{"name": "Plates", "children": [)" +
         plates + "]}]}";
}

// A machine with a track either side, 1 m from its middle.
std::string machine() {
  return R"({"objects": [{"name": "Machine", "children": [)" + track("TrackL", -1.0f) + ", " + track("TrackR", 1.0f) +
         "]}]}";
}

class Treads : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(engine.load_scene_json(machine()));
    engine.frame(1.0 / 60.0);
  }
  gw::TreadBelt& belt(const char* side) {
    return *engine.find_path(std::string("/Machine/") + side)->get_component<gw::TreadBelt>();
  }
  gw::Transform& machine_t() { return engine.find_path("/Machine")->transform(); }
  // Moves the machine `metres` along its forward in steps of 5 cm a frame.
  void roll(float metres) {
    const int steps = static_cast<int>(std::round(std::abs(metres) / 0.05f));
    const float step = metres / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
      machine_t().set_world_position(machine_t().world_position() + machine_t().forward() * step);
      engine.frame(1.0 / 60.0);
    }
  }
  // The plate on the ground nearest the middle of the track.
  gw::SceneObject* under_middle(const char* side) {
    gw::SceneObject* best = nullptr;
    for (const auto& p : engine.find_path(std::string("/Machine/") + side + "/Plates")->children()) {
      const glm::vec3 at = p->transform().local_position();
      if (at.y < 0.01f && (!best || std::abs(at.z) < std::abs(best->transform().local_position().z))) best = p.get();
    }
    return best;
  }
  gw::Engine engine;
};

}  // namespace

TEST_F(Treads, TheLoopRunsOverTheTopRoundTheEndsAndBackUnderneath) {
  const gw::TreadBelt& b = belt("TrackL");
  const float half = glm::pi<float>() * kRadius;
  EXPECT_NEAR(b.loop_length(), 2.0f * kRun + 2.0f * half, 1e-5f);
  struct Case {
    float s;
    glm::vec3 at;
    float pitch;
  };
  const Case cases[] = {
      {0.0f, {0, 1.0f, -1.5f}, 0.0f},                         // back of the top run
      {1.5f, {0, 1.0f, 0.0f}, 0.0f},                          // top, middle
      {kRun + 0.5f * half, {0, 0.5f, 2.0f}, 90.0f},           // the front end, facing forward
      {kRun + half + 1.0f, {0, 0.0f, 0.5f}, 180.0f},          // underneath, going back
      {2.0f * kRun + 1.5f * half, {0, 0.5f, -2.0f}, 270.0f},  // the back end, facing back
      {b.loop_length() + 1.5f, {0, 1.0f, 0.0f}, 0.0f},        // once round: where it began
      {-0.5f * half, {0, 0.5f, -2.0f}, 270.0f},               // backwards from the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("s = " + std::to_string(c.s));
    EXPECT_LT(glm::distance(b.point_at(c.s), c.at), 1e-4f);
    EXPECT_NEAR(std::fmod(b.pitch_at(c.s) + 360.0f, 360.0f), c.pitch, 1e-2f);
  }
  // No jumps anywhere round the loop.
  for (float s = 0.0f; s < b.loop_length(); s += 0.01f)
    ASSERT_LT(glm::distance(b.point_at(s), b.point_at(s + 0.01f)), 0.0101f) << "at s = " << s;
}

TEST_F(Treads, ThePlatesOnTheGroundStandStillWhileTheMachineRolls) {
  for (float metres : {0.4f, -0.4f}) {
    SCOPED_TRACE("rolling " + std::to_string(metres));
    const float before = belt("TrackL").travelled;
    gw::SceneObject* plate = under_middle("TrackL");
    ASSERT_NE(plate, nullptr);
    const glm::vec3 on_ground = plate->transform().world_position();
    roll(metres);
    EXPECT_NEAR(belt("TrackL").travelled - before, metres, 1e-4f);
    EXPECT_NEAR(belt("TrackR").travelled - before, metres, 1e-4f);
    // The plate under the track has moved against the machine by what the machine moved, so it
    // is where it was on the ground (it has not reached either end of the bottom run).
    EXPECT_LT(glm::distance(plate->transform().world_position(), on_ground), 1e-3f);
  }
}

TEST_F(Treads, TurningOnTheSpotMovesTheTracksOppositeWays) {
  // Turned right (clockwise from above) by 30 degrees in small steps: the left track goes
  // forward round the turn, the right one back, each by its own arc of 1 m radius.
  for (int i = 0; i < 30; ++i) {
    machine_t().set_local_euler(machine_t().local_euler() + glm::vec3(0, 1, 0));
    engine.frame(1.0 / 60.0);
  }
  const float arc = glm::radians(30.0f) * 1.0f;
  EXPECT_NEAR(belt("TrackL").travelled, arc, 2e-3f);
  EXPECT_NEAR(belt("TrackR").travelled, -arc, 2e-3f);
}

TEST_F(Treads, AJumpMovesNoPlates) {
  const glm::vec3 plate = engine.find_path("/Machine/TrackL/Plates/P3")->transform().local_position();
  machine_t().set_world_position({0, 0, 40});
  engine.frame(1.0 / 60.0);
  EXPECT_FLOAT_EQ(belt("TrackL").travelled, 0.0f);
  EXPECT_EQ(engine.find_path("/Machine/TrackL/Plates/P3")->transform().local_position(), plate);
  roll(0.2f);  // and from there it rolls on as before
  EXPECT_NEAR(belt("TrackL").travelled, 0.2f, 1e-4f);
}
