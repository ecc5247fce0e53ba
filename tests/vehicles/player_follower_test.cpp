// The walking follower on a headless scene: out of range it does nothing at all; in range it
// turns and walks, within 3 units it stops for good; a short range marks it arrived at once; off
// a ledge it keeps its pace and falls faster every step until it lands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/anim/clip_player.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "test_support.hpp"
#include "vehicles/player_follower.hpp"

namespace {

// Ground with its top at y = 0, and a block whose top is y = 5 over x, z in -5..5.
const char* kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400], "ground": true}]},
    {"name": "Block", "position": [0, 2.5, 0], "components": [{"type": "BoxCollider", "size": [10, 5, 10], "ground": true}]})";

std::string follower(const std::string& fields) {
  return R"({"name": "Follower", "components": [
      {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
      {"type": "ClipPlayer"},
      {"type": "AnimationClip", "name": "Idle", "times": [0, 1], "targets": ["."], "channels": ["scale"], "values": [[1, 1, 1], [1, 1, 1]]},
      {"type": "AnimationClip", "name": "Walk", "times": [0, 1], "targets": ["."], "channels": ["scale"], "values": [[1, 1, 1], [1, 1, 1]]},
      {"type": "PlayerFollower", "Idle": "Idle", "Walk": "Walk", "targetPlayer": "/Target")" +
         fields + "}]}";
}

class Follower : public ::testing::Test {
protected:
  void load(glm::vec3 at, glm::vec3 target, const std::string& fields = "") {
    ASSERT_TRUE(engine.load_scene_json(std::string(R"({"objects": [)") + kGround + ", " + follower(fields) +
                                       R"(, {"name": "Target"}]})"));
    me = engine.find_path("/Follower");
    me->transform().set_local_position(at);
    engine.find_path("/Target")->transform().set_local_position(target);
    pf = me->get_component<PlayerFollower>();
    anim = me->get_component<gw::ClipPlayer>();
    engine.frame(0.0);  // starts: Idle, looping
    log.clear();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(0.02);
  }
  glm::vec3 pos() const { return me->transform().world_position(); }
  float heading() const {
    const glm::vec3 f = me->transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  void move_target(glm::vec3 to) { engine.find_path("/Target")->transform().set_local_position(to); }

  gw::log::Capture log;
  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  gw::SceneObject* me = nullptr;
  PlayerFollower* pf = nullptr;
  gw::ClipPlayer* anim = nullptr;
};

}  // namespace

TEST_F(Follower, ATargetOutOfRangeIsNeitherFacedNorFollowedAndTheClipIsLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(load({20, 0, 0}, {45, 0, 0}));  // 25 away, the range is 20
  ASSERT_EQ(anim->playing_clip(), "Idle");
  ASSERT_EQ(anim->wrap_mode(), gw::ClipPlayer::Wrap::Loop);
  step(50);
  EXPECT_EQ(pos(), glm::vec3(20, 0, 0));
  EXPECT_EQ(heading(), 0.0f);
  EXPECT_FALSE(pf->isNear);
  EXPECT_EQ(anim->wrap_mode(), gw::ClipPlayer::Wrap::Loop) << "not even set to once";
  EXPECT_EQ(log.count("Distance: 25"), 50);
  EXPECT_EQ(log.count("InSide Outer IF"), 0);
}

TEST_F(Follower, ItTurnsAndWalksUntilWithinThreeUnitsThenNeverWalksAgain) {
  ASSERT_NO_FATAL_FAILURE(load({20, 0, 0}, {30, 0, 0}));  // 10 away along +X, facing +Z
  step();
  EXPECT_NEAR(heading(), 18.0f, 0.01f) << "a fifth of the way round (0.02 s x 10) in one step";
  // Its controller has not moved yet, so it does not stand on the ground: only the fall.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Distance: 10", "InSide Outer IF"}));
  EXPECT_EQ(glm::vec3(pos().x, 0, pos().z), glm::vec3(20, 0, 0));
  EXPECT_EQ(anim->playing_clip(), "Walk");
  EXPECT_EQ(anim->wrap_mode(), gw::ClipPlayer::Wrap::Once);

  log.clear();
  const glm::vec3 before = pos();
  step();
  EXPECT_EQ(log.lines()[2], "Inside Inner IF");
  // On the ground: (0, 0, 10) of its facing times 6 (60 units a second), less 0.4 of gravity.
  const glm::vec3 walked = pos() - before;
  const glm::vec3 facing = me->transform().forward();
  EXPECT_NEAR(glm::length(glm::vec3(walked.x, 0, walked.z)), 1.2f, 0.01f);
  EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(walked.x, 0, walked.z)), facing), 1.0f, 1e-4f);
  EXPECT_NEAR(pf->moveDirection.y, -0.4f, 1e-5f);

  int steps = 2;
  while (!pf->isNear && steps < 200) step(), ++steps;
  ASSERT_TRUE(pf->isNear);
  EXPECT_LE(glm::length(glm::vec3(30, 0, 0) - pos()), 3.0f);
  EXPECT_EQ(anim->clip, "Idle");
  const glm::vec3 stood = pos();
  for (const glm::vec3 to : {glm::vec3(38, 0, 0), glm::vec3(20, 0, 15), glm::vec3(stood.x + 19.5f, 0, stood.z)}) {
    move_target(to);
    step(25);
    EXPECT_EQ(pos(), stood) << "arrived is for good";
    EXPECT_TRUE(pf->isNear);
  }
}

TEST_F(Follower, CloseEnoughAtOnceCountsAsArrived) {
  struct Case {
    const char* what;
    float distance;
    std::string fields;
    bool arrived;
  };
  const Case cases[] = {
      {"2.9 units away", 2.9f, "", true},
      {"4.5 units away with a range of 4", 4.5f, R"(, "followRange": 4)", true},  // beyond the range, within 5
      {"4.5 units away with the default range", 4.5f, "", false},                 // it walks
      {"6 units away with a range of 4", 6.0f, R"(, "followRange": 4)", false},   // nothing at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load({20, 0, 0}, {20, 0, c.distance}, c.fields));
    step();
    EXPECT_EQ(pf->isNear, c.arrived);
    if (c.arrived) {
      EXPECT_EQ(pos(), glm::vec3(20, 0, 0));
      EXPECT_EQ(anim->clip, "Idle");
      EXPECT_EQ(anim->wrap_mode(), gw::ClipPlayer::Wrap::Once);
      EXPECT_EQ(log.count("InSide Outer IF"), 0);
    }
  }
}

TEST_F(Follower, OffALedgeItKeepsItsPaceAndFallsFasterEveryStepUntilItLands) {
  // On the block's edge (top y = 5), walking toward a target 15 units off along +Z, at 3 units
  // a second.
  ASSERT_NO_FATAL_FAILURE(load({0, 5, 4}, {0, 0, 19}, R"(, "maxForwardSpeed": 0.3)"));
  int steps = 0;
  step();
  while (pf->controller->is_grounded() && steps++ < 100) step();  // to the edge and over it
  ASSERT_FALSE(pf->controller->is_grounded());
  float last_fall = 0.0f;
  int air_steps = 0;
  while (!pf->controller->is_grounded() && air_steps < 200) {
    const glm::vec3 before = pos();
    step();
    ++air_steps;
    if (pf->controller->is_grounded()) break;
    EXPECT_NEAR(pf->moveDirection.z, 3.0f, 1e-4f) << "the pace it had when it left the ground";
    EXPECT_NEAR(pos().z - before.z, 0.06f, 1e-3f);
    const float fall = before.y - pos().y;
    EXPECT_GT(fall, last_fall) << "faster every step";
    last_fall = fall;
  }
  EXPECT_GT(air_steps, 10);
  EXPECT_TRUE(pf->controller->is_grounded()) << "it lands";
  EXPECT_NEAR(pos().y, 0.0f, 0.02f);
}

TEST_F(Follower, StandingStillMeansNoGravityEitherAndNoTargetMeansNothing) {
  ASSERT_NO_FATAL_FAILURE(load({20, 2, 0}, {50, 0, 0}));  // in the air, the target out of range
  step(25);
  EXPECT_EQ(pos(), glm::vec3(20, 2, 0)) << "the controller is only moved while walking";

  ASSERT_TRUE(engine.load_scene_json(std::string(R"({"objects": [)") + kGround + ", " +
                                     follower(R"(, "targetPlayer": "/Nobody")") + "]}"));
  engine.frame(0.0);
  log.clear();
  step(10);
  EXPECT_TRUE(log.lines().empty());
}
