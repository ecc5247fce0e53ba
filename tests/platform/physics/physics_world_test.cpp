// The physics world on headless scenes: bodies falling and resting, kinematic and frozen
// bodies, trigger contacts, switching colliders off, bodies made at run time, the walker's
// capsule and rays.
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "test_support.hpp"

namespace {

// Scenes written as JSON are loaded into an engine with a physics world, run for some simulated
// time and then compared with positions, velocities and contacts worked out by hand. Small
// components take part in them: one records trigger contacts in a global list, others walk, push
// or drift their object. The fixture empties that list before each test, and tests that load
// several scenes empty it again where they count afresh. A load replaces the scene, so objects are
// looked up by path after it and references from before must not be used.
struct Touch {
  std::string receiver;      // the object whose component was told
  gw::Collider* other;       // the collider it was told about
  std::string other_object;  // that collider's object, read at the time
  std::string other_tag;
};
// Global because the scene creates the components, which have no way to reach the fixture. The
// collider pointers are for comparing while the scene lives; the names are copies and outlast it.
std::vector<Touch> g_touches;

// Writes down every trigger contact its object is told about; also starts tweens.
struct PhysTouchLog : gw::Component {
  void on_trigger_enter(gw::Collider& other) override {
    g_touches.push_back({object().name(), &other, other.owner().name(), other.owner().tag()});
  }
};

// Walks its object with the character controller at a steady speed, falling at 3 m/s.
struct PhysWalker : gw::Component {
  glm::vec3 speed{0.0f};  // m/s across the ground
  // `move` takes a distance, so speeds are multiplied by the step of 0.02 s: 2 m/s gives 0.04 m,
  // with 0.06 m down to keep the capsule on the ground. The object must have a
  // CharacterController, as the pointer is used unchecked.
  void on_physics_step() override {
    const float dt = 0.02f;
    object().get_component<gw::CharacterController>()->move(speed * dt + glm::vec3(0, -3.0f * dt, 0));
  }
};

// Moves and turns its object a little every frame; it has no collider.
struct PhysDrifter : gw::Component {
  // The amounts are per frame, not per second, so the path depends on the number of frames run.
  void on_frame() override {
    gw::Transform& t = transform();
    t.set_local_position(t.local_position() + glm::vec3(0.001f, 0.0f, -0.001f));
    t.set_local_euler(t.local_euler() + glm::vec3(0.0f, 0.5f, 0.0f));
  }
};

// Pushes its object's rigid body with a steady force every physics step.
struct PhysPusher : gw::Component {
  glm::vec3 force{0.0f};  // N
  // A force counts for one step and has to be given again each time: 4 N on 2 kg adds 0.04 m/s per
  // step.
  void on_physics_step() override { object().get_component<gw::Rigidbody>()->add_force(force); }
};

// The top of the ground is y = 0.
const std::string kGround =
    R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60], "ground": true}]})";

class Physics : public ::testing::Test {
protected:
  void SetUp() override { g_touches.clear(); }

  // A failed ASSERT leaves only this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void load(const std::string& objects) { ASSERT_TRUE(engine.load_scene_json(R"({"objects": [)" + objects + "]}")); }
  gw::SceneObject& at(const std::string& path) {
    gw::SceneObject* o = engine.find_path(path);
    // Thrown, so that a wrong path fails the test with its name instead of following a null
    // pointer.
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  glm::vec3 pos(const std::string& path) { return at(path).transform().world_position(); }
  void run(double seconds) { gw::test::run_for(engine, seconds); }
  // Counts one direction only. When both objects keep a log, a single contact shows up once for
  // each order of the names.
  int touches(const std::string& receiver, const std::string& other_object) const {
    int n = 0;
    for (const Touch& t : g_touches) n += t.receiver == receiver && t.other_object == other_object;
    return n;
  }

  // The engine is declared first and so destroyed last: the world refers to it and must go before
  // it.
  gw::Engine engine;
  gw::PhysicsWorld world{engine};
};

}  // namespace

GW_COMPONENT_NO_FIELDS(PhysTouchLog);
GW_COMPONENT_NO_FIELDS(PhysDrifter);
// The fields named here are the ones a scene can set, as in "speed": [2, 0, 0].
GW_COMPONENT(PhysWalker, [](gw::TypeBuilder<PhysWalker>& t) { t.field("speed", &PhysWalker::speed); });
GW_COMPONENT(PhysPusher, [](gw::TypeBuilder<PhysPusher>& t) { t.field("force", &PhysPusher::force); });

// ---- Simulated bodies ----

// Toppling stacks of boxes play out the same, to the last bit, whatever else the scene holds:
// objects without colliders moved every frame, placed between the boxes, change nothing (they
// once did, through the order the bodies were handed to Bullet in).
TEST(PhysicsAlone, ObjectsWithoutCollidersDoNotChangeHowBodiesPlayOut) {
  // Builds the same 60 boxes each time, with the given number of drifters listed before each one,
  // and returns where they ended up. It has its own engine and world, so nothing carries over from
  // one run to the next.
  auto play = [](int drifters_between) {
    std::string objects = kGround;
    for (int i = 0; i < 60; ++i) {
      for (int k = 0; k < drifters_between; ++k)
        objects += R"(, {"name": "Drifter", "position": [0, 20, 0], "components": [{"type": "PhysDrifter"}]})";
      // Three layers of 4 by 5 boxes, each layer shifted against the one below so that the stacks
      // topple. Box 47 has cx 3, cz 1 and layer 2, which puts it at (5.2, 3.0, 1.1). The spacing
      // of 1.5 m is more than a 1 m box's diagonal of 1.41 m, so neighbours in a layer start apart
      // however they are turned.
      const int cx = i % 4, cz = (i / 4) % 5, layer = i / 20;
      objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(cx * 1.5 + layer * 0.35) + ", " + std::to_string(0.6 + layer * 1.2) + ", " +
                 std::to_string(cz * 1.5 - layer * 0.2) + R"(], "rotation": [0, )" + std::to_string(11 * i) +
                 R"(, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 1}]})";
    }
    gw::Engine engine;
    gw::PhysicsWorld world(engine);
    if (!engine.load_scene_json(R"({"objects": [)" + objects + "]}")) throw std::runtime_error("no scene");
    gw::test::run_for(engine, 4.0);
    // Two entries a box, position and angles, so 120 in all and in the same order for every run.
    std::vector<glm::vec3> poses;
    for (int i = 0; i < 60; ++i) {
      const gw::Transform& t = engine.find_path("/Box" + std::to_string(i))->transform();
      poses.push_back(t.world_position());
      poses.push_back(t.local_euler());
    }
    return poses;
  };
  const std::vector<glm::vec3> alone = play(0);
  for (const int between : {1, 7, 33}) {
    SCOPED_TRACE(std::to_string(between) + " drifters before each box");
    const std::vector<glm::vec3> crowded = play(between);
    int differ = 0;
    // Compared exactly and without a tolerance: in a toppling stack a tiny difference would grow.
    for (std::size_t i = 0; i < alone.size(); ++i) differ += alone[i] != crowded[i];
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(Physics, BodiesFallOntoTheGroundAndComeToRestOnTop) {
  struct Case {
    const char* what;
    std::string object;  // a root named "Body", dropped from y = 3
    float rest_y;        // the object's height at rest
  };
  // The heights follow from the shapes: half the box's size, so 1 when scaled by 2; the radius for
  // the sphere and for the lying capsule; and -0.5 for the raised shape, whose centre rests at 0.5
  // with the object 1 m below it.
  const Case cases[] = {
      {"a box", R"("components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}])", 0.5f},
      {"a box scaled by 2", R"("scale": [2, 2, 2], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}])",
       1.0f},
      {"a box whose shape sits 1 m above its object",
       R"("components": [{"type": "BoxCollider", "center": [0, 1, 0]}, {"type": "Rigidbody"}])", -0.5f},
      {"a sphere", R"("components": [{"type": "SphereCollider", "radius": 0.4}, {"type": "Rigidbody", "mass": 3}])",
       0.4f},
      {"a capsule lying on its side",
       R"("rotation": [0, 0, 90], "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 2}, {"type": "Rigidbody"}])",
       0.3f},
      {"a body of two boxes on children",
       R"("components": [{"type": "Rigidbody", "mass": 10}], "children": [
          {"name": "L", "position": [-1, 0, 0], "components": [{"type": "BoxCollider"}]},
          {"name": "R", "position": [1, 0, 0], "components": [{"type": "BoxCollider"}]}])",
       0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(kGround + R"(, {"name": "Body", "position": [2, 3, -1], )" + c.object + "}"));
    run(3.0);
    // One body in each case: two boxes on children belong to their parent's body, and the case
    // before has left the world.
    EXPECT_EQ(world.body_count(), 1u);
    const glm::vec3 p = pos("/Body");
    EXPECT_NEAR(p.y, c.rest_y, 0.02f);
    EXPECT_NEAR(p.x, 2.0f, 0.01f) << "a straight drop stays where it was dropped";
    EXPECT_NEAR(p.z, -1.0f, 0.01f);
    EXPECT_LT(glm::length(at("/Body").get_component<gw::Rigidbody>()->velocity()), 0.01f);
  }
}

TEST_F(Physics, FreezeAllHoldsABodyStillAndReleaseAllLetsItFall) {
  ASSERT_NO_FATAL_FAILURE(load(kGround + R"(, {"name": "Rock", "position": [0, 3, 0], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "freeze_all": true}]})"));
  auto& rb = *at("/Rock").get_component<gw::Rigidbody>();
  run(1.0);
  // Exact equality, since a held body must not drift even by rounding.
  EXPECT_EQ(pos("/Rock"), glm::vec3(0, 3, 0)) << "frozen from the scene file";
  rb.set_velocity({0, 5, 0});
  run(0.2);
  EXPECT_EQ(pos("/Rock"), glm::vec3(0, 3, 0)) << "a frozen body ignores a velocity";

  rb.release_all_constraints();
  run(0.3);
  const float falling = pos("/Rock").y;
  // Below the start, so the 5 m/s upwards set while frozen was not kept for later: with it the
  // rock would still be above 3 m after 0.3 s.
  EXPECT_LT(falling, 2.8f);
  EXPECT_LT(rb.velocity().y, -1.0f);

  rb.freeze_all_constraints();
  // Read before another step runs, so freezing itself has to clear the velocity.
  EXPECT_EQ(rb.velocity(), glm::vec3(0.0f)) << "the velocity goes at once";
  run(1.0);
  EXPECT_NEAR(pos("/Rock").y, falling, 1e-5f);

  rb.release_all_constraints();
  run(2.0);
  EXPECT_NEAR(pos("/Rock").y, 0.5f, 0.02f);
}

TEST_F(Physics, KinematicBodiesFollowTheSceneAndCarryWhatRestsOnThem) {
  ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
      {"name": "Platform", "position": [0, 1, 0], "components": [
        {"type": "BoxCollider", "size": [4, 0.5, 4]}, {"type": "Rigidbody", "is_kinematic": true, "mass": 50},
        {"type": "PhysTouchLog"}]},
      {"name": "Ball", "position": [0, 2, 0], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]})"));
  run(2.0);
  EXPECT_EQ(pos("/Platform"), glm::vec3(0, 1, 0)) << "gravity does not move a kinematic body";
  // The platform's top is at 1 + 0.25 and the ball's radius is 0.5, which makes 1.75; 2 m higher
  // it is 3.75.
  EXPECT_NEAR(pos("/Ball").y, 1.75f, 0.02f);

  gw::SceneObject& platform = at("/Platform");
  // The contact log is used here only because, as a component, it can start tweens.
  platform.get_component<PhysTouchLog>()->tween_local_position(platform, {0, 3, 0}, 2.0f);
  run(2.5);
  EXPECT_EQ(pos("/Platform"), glm::vec3(0, 3, 0));
  EXPECT_NEAR(pos("/Ball").y, 3.75f, 0.05f) << "the ball rides up on the platform";

  platform.get_component<gw::Rigidbody>()->set_kinematic(false);
  run(3.0);
  // Resting on the ground the platform is at half its thickness, 0.25, and the ball on its top at
  // 0.5 + 0.5.
  EXPECT_NEAR(pos("/Platform").y, 0.25f, 0.02f) << "no longer kinematic: it falls";
  EXPECT_NEAR(pos("/Ball").y, 1.0f, 0.05f);
  EXPECT_NEAR(pos("/Ball").x, 0.0f, 0.05f);

  // No setter is called, so the world has to notice the changed field by itself; otherwise the
  // platform would fall from its new place in the air.
  platform.get_component<gw::Rigidbody>()->is_kinematic = true;  // written directly, as a script may
  platform.transform().set_local_position({10, 2, 0});
  run(1.0);
  EXPECT_EQ(pos("/Platform"), glm::vec3(10, 2, 0));
}

TEST_F(Physics, DragGravityAndForcesActAsDocumented) {
  struct Case {
    float drag;
    float speed_after_one_second;  // from 10 m/s: 10 e^(-drag)
  };
  // 10 e^-1 is 3.679 and 10 e^-2 is 1.353. The 2% tolerance demands true exponential decay: taking
  // off drag times step, 0.96 fifty times over, would leave 1.299 for a drag of 2, which is 4%
  // short.
  for (const Case& c : {Case{0, 10.0f}, Case{1, 3.679f}, Case{2, 1.353f}}) {
    SCOPED_TRACE(c.drag);
    ASSERT_NO_FATAL_FAILURE(load(R"({"name": "Puck", "position": [0, 5, 0], "components": [{"type": "SphereCollider"},
        {"type": "Rigidbody", "use_gravity": false, "drag": )" +
                                 std::to_string(c.drag) + "}]}"));
    at("/Puck").get_component<gw::Rigidbody>()->set_velocity({10, 0, 0});
    // Runs by the engine's clock. Fifty steps of 0.02 may add up to slightly less than 1, and the
    // 1e-9 keeps that from costing a 51st frame.
    const double start = engine.time().game_time();
    while (engine.time().game_time() - start < 1.0 - 1e-9) engine.frame(0.02);
    EXPECT_NEAR(at("/Puck").get_component<gw::Rigidbody>()->velocity().x, c.speed_after_one_second,
                0.02f * c.speed_after_one_second);
    EXPECT_EQ(pos("/Puck").y, 5.0f) << "without gravity";
  }

  ASSERT_NO_FATAL_FAILURE(load(R"({"name": "Sled", "position": [0, 5, 0], "components": [{"type": "BoxCollider"},
      {"type": "Rigidbody", "mass": 2, "use_gravity": false, "angular_drag": 0}, {"type": "PhysPusher", "force": [4, 0, 0]}]})"));
  // The pusher acts only once it has started, so the speed to measure from is taken after this
  // frame and the 50 that follow all push.
  engine.frame(gw::test::kFrame);  // starts the pusher
  const float before = at("/Sled").get_component<gw::Rigidbody>()->velocity().x;
  for (int i = 0; i < 50; ++i) engine.frame(0.02);
  EXPECT_NEAR(at("/Sled").get_component<gw::Rigidbody>()->velocity().x - before, 2.0f, 1e-3f) << "4 N on 2 kg for 1 s";
}

TEST_F(Physics, ARigidbodyAddedAtRunTimeMakesAStaticColliderFall) {
  // The trigger reaches from y = -1 to y = 5, so the chunk is inside it both at 3 and at rest at
  // 0.5, and its contact has no reason to end.
  ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
      {"name": "DigSpot", "position": [0, 2, 0], "components": [{"type": "BoxCollider", "is_trigger": true, "size": [6, 6, 6]},
        {"type": "PhysTouchLog"}]},
      {"name": "Chunk", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysTouchLog"}]})"));
  run(1.0);
  EXPECT_EQ(pos("/Chunk"), glm::vec3(0, 3, 0));
  // A collider without a Rigidbody is in the world but does not count as a body.
  EXPECT_EQ(world.body_count(), 0u);
  EXPECT_EQ(touches("DigSpot", "Chunk"), 1) << "a static collider in a trigger is a contact";

  auto& rb = at("/Chunk").add_component<gw::Rigidbody>();
  rb.mass = 5;
  rb.set_velocity({1, 0, 0});  // before the body exists: given to it when it starts
  run(3.0);
  EXPECT_EQ(world.body_count(), 1u);
  EXPECT_NEAR(pos("/Chunk").y, 0.5f, 0.02f);
  // Friction slows the slide, so only a lower bound is checked: enough to show that the early
  // velocity arrived.
  EXPECT_GT(pos("/Chunk").x, 0.2f);
  // The collider turns from static to part of a body here, and the contact must survive the change
  // without a second report.
  EXPECT_EQ(touches("DigSpot", "Chunk"), 1) << "still inside the trigger: the contact did not begin again";
  EXPECT_EQ(touches("Chunk", "DigSpot"), 1);
}

// ---- Triggers ----

TEST_F(Physics, ABodyFallingThroughATriggerIsReportedOnceToEachSide) {
  ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
      {"name": "Zone", "tag": "Zone", "position": [0, 2, 0], "components": [
        {"type": "BoxCollider", "is_trigger": true, "size": [4, 1, 4]}, {"type": "PhysTouchLog"}]},
      {"name": "Pad", "position": [5, 0, 0], "components": [
        {"type": "BoxCollider", "is_trigger": true, "size": [2, 1, 2]}, {"type": "PhysTouchLog"}]},
      {"name": "Rock", "tag": "Rock", "position": [0, 5, 0], "components": [
        {"type": "PhysTouchLog"}, {"type": "SphereCollider", "radius": 0.3}, {"type": "Rigidbody"}]})"));
  run(3.0);
  // Fatal, because both entries are read by index below. The pad does overlap the ground, but
  // colliders marked as ground are not reported.
  ASSERT_EQ(g_touches.size(), 2u) << "the pad lying in the ground reports nothing";
  const auto* zone = at("/Zone").get_component<gw::BoxCollider>();
  const auto* rock = at("/Rock").get_component<gw::SphereCollider>();
  EXPECT_EQ(g_touches[0].receiver, "Zone") << "the trigger's side is told first";
  EXPECT_EQ(g_touches[0].other, rock);
  EXPECT_EQ(g_touches[0].other_tag, "Rock");
  EXPECT_EQ(g_touches[1].receiver, "Rock");
  EXPECT_EQ(g_touches[1].other, zone);
  EXPECT_EQ(g_touches[1].other_tag, "Zone");
  EXPECT_NEAR(pos("/Rock").y, 0.3f, 0.02f) << "triggers do not stop bodies";
}

TEST_F(Physics, ATriggerMovedByATweenReportsWhatItMeetsEachTimeItTouches) {
  // Each mover goes from x = -3 to the target, back and in again. Only entering is reported, which
  // makes 2 for pairs that can touch and 0 for the rest.
  struct Case {
    const char* what;
    std::string mover;   // components of the object that is tweened in, out and in again
    std::string target;  // components of the 1 m box standing still at (0, 5, 0)
    glm::vec2 lane;      // the mover's height and depth (y, z) as it passes
    int reports;         // to each side
  };
  const std::string trigger = R"({"type": "SphereCollider", "is_trigger": true, "radius": 0.5})";
  const std::string solid = R"({"type": "BoxCollider"})";
  const std::string dig_spot = R"({"type": "BoxCollider", "is_trigger": true})";
  // The target reaches 0.5 m from its centre and the sphere's radius is 0.5, so passing beside it
  // they meet below z = 1: at 0.99 the gap is 0.49 and they touch, at 1.01 it is 0.51 and they do
  // not. Past the edge both distances are 0.45, so the sphere's centre is 0.64 m from it.
  const Case cases[] = {
      {"a bucket trigger meets a parked machine", trigger, solid, {5, 0}, 2},
      {"a bucket trigger meets a dig spot trigger", trigger, dig_spot, {5, 0}, 2},
      {"a bucket trigger meets a kinematic body",
       trigger,
       solid + R"(, {"type": "Rigidbody", "is_kinematic": true})",
       {5, 0},
       2},
      {"a bucket collider meets a dig spot trigger", solid, dig_spot, {5, 0}, 2},
      {"a bucket trigger meets the ground", trigger, R"({"type": "BoxCollider", "ground": true})", {5, 0}, 0},
      {"two solid colliders never report", solid, solid, {5, 0}, 0},
      // Bounding boxes overlap past the box's top edge; the sphere stays 0.14 m clear of it.
      {"a bucket trigger passing clear of an edge", trigger, dig_spot, {5.95f, 0.95f}, 0},
      {"a bucket trigger passing 1 cm clear of a side", trigger, solid, {5, 1.01f}, 0},
      {"a bucket trigger grazing a side by 1 cm", trigger, solid, {5, 0.99f}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_touches.clear();
    // `lane.x` is the height and `lane.y` the depth, so they fill the second and third place of
    // the position.
    const std::string lane = std::to_string(c.lane.x) + ", " + std::to_string(c.lane.y);
    ASSERT_NO_FATAL_FAILURE(load(R"({"name": "Bucket", "position": [-3, )" + lane +
                                 R"(], "components": [{"type": "PhysTouchLog"}, )" + c.mover + R"(]},
            {"name": "Target", "position": [0, 5, 0], "components": [{"type": "PhysTouchLog"}, )" +
                                 c.target + "]}"));
    gw::SceneObject& bucket = at("/Bucket");
    auto& log = *bucket.get_component<PhysTouchLog>();
    // Lets the scripts start while the two are still 3 m apart, where nothing may be reported.
    run(0.5);
    EXPECT_EQ(g_touches.size(), 0u);
    for (float x : {0.0f, -3.0f, 0.0f}) {
      log.tween_local_position(bucket, {x, c.lane.x, c.lane.y}, 0.5f);
      // Longer than the tween, so that the mover stands still at its end before it is sent back.
      run(1.0);
    }
    EXPECT_EQ(touches("Bucket", "Target"), c.reports);
    EXPECT_EQ(touches("Target", "Bucket"), c.reports);
    EXPECT_EQ(pos("/Target"), glm::vec3(0, 5, 0));
  }
}

TEST_F(Physics, CollidersOfOneObjectOrOneBodyNeverCountAsTouching) {
  // The teeth reach into the bucket, but both belong to the excavator's body; the skip has a solid
  // and a trigger on a single object. Neither pair may report.
  ASSERT_NO_FATAL_FAILURE(load(
      R"({"name": "Excavator", "position": [0, 2, 0], "components": [{"type": "Rigidbody", "is_kinematic": true}], "children": [
            {"name": "Bucket", "components": [{"type": "BoxCollider"}, {"type": "PhysTouchLog"}]},
            {"name": "Teeth", "position": [0.4, 0, 0], "components": [{"type": "SphereCollider", "is_trigger": true, "radius": 0.3},
              {"type": "PhysTouchLog"}]}]},
          {"name": "Skip", "position": [5, 2, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2]},
            {"type": "BoxCollider", "is_trigger": true}, {"type": "PhysTouchLog"}]},
          {"name": "Pile", "position": [10, 2, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysTouchLog"}]})"));
  run(1.0);
  EXPECT_TRUE(g_touches.empty());
  // Set at once, not tweened, so it passes the skip at x = 5 without touching it. The teeth end at
  // x = 10.2, inside the pile.
  at("/Excavator").transform().set_local_position({9.8f, 2, 0});  // the teeth reach into the pile
  run(0.5);
  EXPECT_EQ(touches("Teeth", "Pile"), 1);
  EXPECT_EQ(touches("Pile", "Teeth"), 1);
  // The bucket overlaps the pile as well, but both are solid, so the teeth account for both
  // entries.
  EXPECT_EQ(g_touches.size(), 2u);
}

// A world where everything sleeps skips its steps; whatever the scene then does to it still
// wakes it at once.
TEST_F(Physics, AWorldAtRestWakesForWhatTheSceneDoesToIt) {
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;  // half a second later
  };
  // The actions look their objects up by path when they run, since every case loads a new scene.
  // The wall stops with its face at x = -0.5, so the crate, half a metre to its side, has to end
  // near -1. The wall and the zone have no Rigidbody: moving a plain collider must wake the world
  // too.
  const Case cases[] = {
      {"a velocity given to a sleeping crate",
       [this] {
         at("/Crate").get_component<gw::Rigidbody>()->set_velocity({0, 5, 0});
       },
       [this] { EXPECT_GT(pos("/Crate").y, 1.0f); }},
      {"a force on a sleeping crate",
       [this] {
         at("/Crate").get_component<gw::Rigidbody>()->add_force({0, 800, 0});
       },
       [this] { EXPECT_GT(pos("/Crate").y, 1.0f); }},
      {"a wall moved into a sleeping crate",
       [this] {
         at("/Wall").get_component<PhysTouchLog>()->tween_local_position(at("/Wall"), {0, 1, 0}, 0.3f);
       },
       [this] { EXPECT_LT(pos("/Crate").x, -0.5f) << "pushed out of the way"; }},
      {"a trigger moved over a sleeping crate",
       [this] {
         at("/Zone").get_component<PhysTouchLog>()->tween_local_position(at("/Zone"), {0, 1, 0}, 0.2f);
       },
       [this] { EXPECT_EQ(touches("Zone", "Crate"), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_touches.clear();
    ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
        {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Wall", "position": [3, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 4]}, {"type": "PhysTouchLog"}]},
        {"name": "Zone", "position": [0, 1, 6], "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "PhysTouchLog"}]})"));
    run(3.0);  // at rest, asleep
    ASSERT_NEAR(pos("/Crate").y, 0.5f, 0.02f);
    // Exactly zero, not merely small, is taken as the sign that the body sleeps; without it the
    // case would not test waking.
    ASSERT_EQ(at("/Crate").get_component<gw::Rigidbody>()->velocity(), glm::vec3(0.0f)) << "asleep";
    c.act();
    run(0.5);
    c.check();
  }
}

TEST_F(Physics, AScriptMovingASimulatedBodyPutsItThere) {
  ASSERT_NO_FATAL_FAILURE(load(
      kGround +
      R"(, {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})"));
  run(3.0);  // at rest, asleep
  // The body is asleep, so its new place has to be taken over and the body woken, or it would hang
  // in the air at y = 2.
  at("/Crate").transform().set_world_position({4, 2, -3});
  run(0.1);
  EXPECT_NEAR(pos("/Crate").x, 4.0f, 1e-3f);
  EXPECT_LT(pos("/Crate").y, 2.0f) << "falling from there";
  run(2.0);
  EXPECT_NEAR(pos("/Crate").y, 0.5f, 0.02f);
  EXPECT_NEAR(pos("/Crate").z, -3.0f, 1e-3f);
}

// A box trigger and a box touch exactly when the boxes overlap, turned any way, whatever their
// bounding boxes do: checked against Bullet's own box-box test (the one solid boxes collide by)
// on the same poses, for boxes placed at random around each other (the cases too close to call,
// within a millimetre, left out).
TEST_F(Physics, ABoxTriggerTouchesABoxExactlyWhenTheyOverlap) {
  // Bullet hands over contact points one by one, with negative distances where the boxes overlap;
  // the smallest is kept. If none comes the distance stays huge, which counts as clear.
  struct Deepest : btDiscreteCollisionDetectorInterface::Result {
    btScalar distance = BT_LARGE_FLOAT;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
      distance = std::min(distance, depth);
    }
  };
  const auto pose_of = [](const gw::SceneObject& o) {
    const glm::mat4 m = o.transform().world_matrix();
    // The rotation is read from the matrix's upper 3 x 3 part, which works because these objects
    // are not scaled. The quaternion's parts are passed by name, as Bullet wants w last.
    const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(m)));
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(m[3].x, m[3].y, m[3].z));
  };
  const auto vec = [](glm::vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  };

  // A fixed seed, so a failing case number comes up again on the next run of the same build.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> size(0.3f, 2.0f), turn(-180.0f, 180.0f), offset(-1.6f, 1.6f);
  int overlapping = 0, clear = 0, aabbs_only = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // The order in which the three arguments are evaluated is up to the compiler, so another one
    // may put the numbers on other axes. The counts at the end are therefore only lower bounds.
    const glm::vec3 zone_size(size(random), size(random), size(random)),
        box_size(size(random), size(random), size(random));
    const glm::vec3 zone_turn(turn(random), turn(random), turn(random)),
        box_turn(turn(random), turn(random), turn(random));
    const glm::vec3 box_at = glm::vec3(0, 5, 0) + glm::vec3(offset(random), offset(random), offset(random));
    g_touches.clear();
    ASSERT_NO_FATAL_FAILURE(load(R"({"name": "Zone", "position": [0, 5, 0], "rotation": )" + vec(zone_turn) +
                                 R"(, "components": [{"type": "BoxCollider", "is_trigger": true, "size": )" +
                                 vec(zone_size) + R"(}, {"type": "PhysTouchLog"}]},
        {"name": "Box", "position": )" +
                                 vec(box_at) + R"(, "rotation": )" + vec(box_turn) +
                                 R"(, "components": [{"type": "BoxCollider", "size": )" + vec(box_size) + "}]}"));
    run(0.1);

    // Bullet takes half sizes, hence the 0.5.
    const btBoxShape zone_shape(btVector3(zone_size.x, zone_size.y, zone_size.z) * 0.5f);
    const btBoxShape box_shape(btVector3(box_size.x, box_size.y, box_size.z) * 0.5f);
    btDiscreteCollisionDetectorInterface::ClosestPointInput poses;
    // Read back from the scene and not from the random numbers, which lost digits on their way
    // through the JSON text. Both tests then judge the same poses.
    poses.m_transformA = pose_of(at("/Zone"));
    poses.m_transformB = pose_of(at("/Box"));
    Deepest deepest;
    btBoxBoxDetector(&zone_shape, &box_shape).getClosestPoints(poses, deepest, nullptr);
    if (std::abs(deepest.distance) < 1e-3f) continue;
    const bool overlap = deepest.distance < 0;
    btVector3 lo0, hi0, lo1, hi1;
    zone_shape.getAabb(poses.m_transformA, lo0, hi0);
    box_shape.getAabb(poses.m_transformB, lo1, hi1);
    // Counts the pairs that comparing bounding boxes alone would get wrong: clear of each other,
    // yet with bounding boxes that meet.
    aabbs_only += !overlap && TestAabbAgainstAabb2(lo0, hi0, lo1, hi1);
    (overlap ? overlapping : clear) += 1;
    // Only the zone keeps a log, so one entry is the whole contact, and none means no touch was
    // seen.
    EXPECT_EQ(touches("Zone", "Box"), overlap ? 1 : 0)
        << (overlap ? "Bullet finds them overlapping" : "Bullet finds them clear");
  }
  // These bounds make sure that the random cases really covered overlaps, near misses and pairs
  // well apart.
  EXPECT_GT(overlapping, 50);
  EXPECT_GT(aabbs_only, 30) << "clear of each other, with bounding boxes that overlap";
  EXPECT_GT(clear, aabbs_only);
}

TEST_F(Physics, ATriggerTellsWhichColliderOfABodyTouchedIt) {
  // The tip reaches from x = 2.2 to 2.8 and the zone begins at 2.5, while the arm's own box ends
  // at 0.5. Only the tip touches, and its collider must be named even though the rigid body is on
  // the arm.
  ASSERT_NO_FATAL_FAILURE(load(
      R"({"name": "Zone", "position": [3, 5, 0], "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "PhysTouchLog"}]},
          {"name": "Arm", "position": [0, 5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "use_gravity": false}],
           "children": [{"name": "Tip", "position": [2.5, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]}]})"));
  run(0.5);
  ASSERT_EQ(g_touches.size(), 1u);
  EXPECT_EQ(g_touches[0].receiver, "Zone");
  EXPECT_EQ(g_touches[0].other, at("/Arm/Tip").get_component<gw::SphereCollider>());
}

TEST_F(Physics, ContactsPresentAtLoadWaitForTheScriptsToStart) {
  ASSERT_NO_FATAL_FAILURE(load(
      R"({"name": "Zone", "components": [{"type": "BoxCollider", "is_trigger": true, "size": [3, 3, 3]}, {"type": "PhysTouchLog"}]},
          {"name": "Crate", "components": [{"type": "BoxCollider"}, {"type": "PhysTouchLog"}]})"));
  // The overlap is there in the very first step, when no component could be told yet. It has to be
  // held back and not lost, as the checks below show.
  engine.frame(0.02);  // the step runs before the first on_start
  EXPECT_TRUE(g_touches.empty());
  run(0.5);
  EXPECT_EQ(touches("Zone", "Crate"), 1);
  EXPECT_EQ(touches("Crate", "Zone"), 1);
}

TEST_F(Physics, SwitchedOffCollidersNeitherTouchNorAreTouched) {
  struct Case {
    const char* how;
    std::function<void(gw::SceneObject& holder, bool on)> set;
  };
  // All three work on a holder whose first child has a BoxCollider, so the same function serves
  // the crate and the shelf. The last switches off the parent and leaves the child itself
  // untouched.
  const Case cases[] = {
      {"collider disabled",
       [](gw::SceneObject& h, bool on) { h.child(0)->get_component<gw::BoxCollider>()->set_enabled(on); }},
      {"object inactive", [](gw::SceneObject& h, bool on) { h.child(0)->set_active(on); }},
      {"parent inactive", [](gw::SceneObject& h, bool on) { h.set_active(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    g_touches.clear();
    ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
        {"name": "Zone", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "is_trigger": true, "size": [3, 2, 3]},
          {"type": "PhysTouchLog"}]},
        {"name": "CrateHolder", "children": [{"name": "Crate", "position": [0, 1, 0], "components": [
          {"type": "BoxCollider"}, {"type": "PhysTouchLog"}]}]},
        {"name": "ShelfHolder", "children": [{"name": "Shelf", "position": [8, 1, 0], "components": [
          {"type": "BoxCollider", "size": [2, 0.2, 2]}]}]},
        {"name": "Ball", "position": [8, 3, 0], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]})"));
    // Done before any frame runs, so these colliders are off from the first step on.
    c.set(at("/CrateHolder"), false);
    c.set(at("/ShelfHolder"), false);
    run(2.0);
    EXPECT_TRUE(g_touches.empty());
    // The shelf's top is at 1.1, so a ball caught by it would rest at 1.6.
    EXPECT_NEAR(pos("/Ball").y, 0.5f, 0.02f) << "the ball fell through the switched-off shelf";
    gw::PhysicsWorld::RaycastHit hit;
    // Straight down through the zone, a trigger, and through the crate, which is off; the ground
    // is the first thing left to hit.
    ASSERT_TRUE(world.raycast({0, 5, 0}, {0, -5, 0}, hit));
    EXPECT_EQ(hit.object, &at("/Ground")) << "rays pass switched-off colliders";

    c.set(at("/CrateHolder"), true);
    run(0.5);
    EXPECT_EQ(touches("Zone", "Crate"), 1) << "back on, still overlapping: one new contact";
    EXPECT_EQ(touches("Crate", "Zone"), 1);
    run(1.0);
    // One entry for each side: staying in touch for another second adds nothing.
    EXPECT_EQ(g_touches.size(), 2u);

    // The half second in between lets the world see the collider off, which ends the contact so
    // that it can begin anew.
    c.set(at("/CrateHolder"), false);
    run(0.5);
    c.set(at("/CrateHolder"), true);
    run(0.5);
    EXPECT_EQ(touches("Zone", "Crate"), 2) << "off and on again: the contact begins again";
  }
}

TEST_F(Physics, DestroyedObjectsLeaveTheWorldAndASceneLoadStartsAfresh) {
  ASSERT_NO_FATAL_FAILURE(load(kGround + R"(,
      {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}]},
      {"name": "Ball", "position": [0, 1.5, 0], "components": [{"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}]},
      {"name": "Zone", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "PhysTouchLog"}]},
      {"name": "Post", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "PhysTouchLog"}]})"));
  run(3.0);  // long enough for the ball to fall asleep on the crate
  EXPECT_NEAR(pos("/Ball").y, 1.5f, 0.02f);
  // Ground, crate, ball, zone and post. Two of them are destroyed below, which leaves 3.
  EXPECT_EQ(world.collider_count(), 5u);
  EXPECT_EQ(g_touches.size(), 2u);

  engine.destroy(at("/Crate"));
  engine.destroy(at("/Zone"));
  run(2.0);
  EXPECT_EQ(world.collider_count(), 3u);
  // Without the crate the ball's own radius is all that holds it up, so it comes down from 1.5 to
  // 0.5.
  EXPECT_NEAR(pos("/Ball").y, 0.5f, 0.02f) << "the sleeping ball woke up and fell when its support went";

  ASSERT_NO_FATAL_FAILURE(
      load(R"({"name": "Only", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]})"));
  EXPECT_EQ(world.collider_count(), 0u) << "built at the next step";
  run(0.1);
  EXPECT_EQ(world.collider_count(), 1u);
  EXPECT_EQ(world.body_count(), 1u);
  // Only the size is read: the entries point to colliders of a scene that is gone.
  EXPECT_EQ(g_touches.size(), 2u);
}

TEST(PhysicsDiscovery, AWorldMadeAfterTheSceneFindsItsColliders) {
  // Not on the fixture, which creates its world before a scene can be loaded; here the order is
  // the other way round.
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(
      R"({"objects": [)" + kGround +
      R"(, {"name": "Box", "position": [0, 2, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})"));
  gw::PhysicsWorld late(e);
  EXPECT_EQ(e.service<gw::PhysicsWorld>(), &late);
  gw::test::run_for(e, 2.0);
  EXPECT_EQ(late.collider_count(), 2u);
  EXPECT_NEAR(e.find("Box")->transform().world_position().y, 0.5f, 0.02f);
}

TEST_F(Physics, NothingMovesAtTimeScaleZero) {
  ASSERT_NO_FATAL_FAILURE(load(
      kGround +
      R"(, {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]})"));
  at("/Ball").get_component<gw::Rigidbody>()->set_velocity({2, 0, 0});
  engine.time().set_time_scale(0);
  run(1.0);
  EXPECT_EQ(pos("/Ball"), glm::vec3(0, 3, 0));
  // The body stays put because no step ran at all, not because steps of zero length did.
  EXPECT_EQ(engine.time().physics_steps_done(), 0);
  engine.time().set_time_scale(1);
  run(0.5);
  EXPECT_LT(pos("/Ball").y, 2.5f);
  // The velocity given before the halt is still there afterwards: 2 m/s for half a second is about
  // 1 m.
  EXPECT_GT(pos("/Ball").x, 0.5f);
}

// ---- The walker's capsule ----

namespace {
std::string json(glm::vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}
// A walker 1.8 m tall whose object stands at its feet, 0.2 m above the ground at the start.
std::string walker(glm::vec3 speed) {
  // With a height of 1.8 and the centre at 0.9 the capsule's lower end is at the object's origin,
  // so the walker's y is the height of its feet.
  return R"({"name": "Worker", "position": [0, 0.2, 0], "components": [
      {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "PhysTouchLog"}, {"type": "PhysWalker", "speed": )" +
         json(speed) + "}]}";
}
// An object with a box collider of full size `size` centred at `at`, and more components.
std::string box(const std::string& name, glm::vec3 at, glm::vec3 size, const std::string& more = "") {
  // `more` is put in front of "size", so when given it has to end with a comma, as in
  // "is_trigger": true, .
  return R"({"name": ")" + name + R"(", "position": )" + json(at) + R"(, "components": [{"type": "BoxCollider", )" +
         more + R"("size": )" + json(size) + "}]}";
}
}  // namespace

TEST_F(Physics, AWalkerWalksAlongFlatGroundAndIsGrounded) {
  ASSERT_NO_FATAL_FAILURE(load(kGround + ", " + walker({2, 0, 0})));
  auto& cc = *at("/Worker").get_component<gw::CharacterController>();
  EXPECT_FALSE(cc.is_grounded());
  // This frame only starts the walker. The 50 after it move it 0.04 m each, 2 m together; the drop
  // of 0.2 m at 0.06 m a step is over after four.
  engine.frame(gw::test::kFrame);  // starts the walker
  for (int i = 0; i < 50; ++i) engine.frame(0.02);
  const glm::vec3 p = pos("/Worker");
  EXPECT_NEAR(p.x, 2.0f, 0.02f);
  EXPECT_NEAR(p.y, 0.0f, 0.01f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  EXPECT_TRUE(cc.is_grounded());
}

TEST_F(Physics, AWalkerIsStoppedByWallsSlidesAlongThemAndWalksUpLowSteps) {
  struct Case {
    const char* what;
    std::string obstacle;  // standing across the path at x >= 3
    glm::vec3 speed;
    glm::vec3 end;  // where the walker's feet are after 3 s
    float tolerance;
  };
  const std::string wall = box("Wall", {3.5f, 1.5f, 0}, {1, 3, 20});  // its face at x = 3
  // Whatever stands at x = 3 stops the capsule's centre one radius before it, at 2.7, while a free
  // way leads to 2 m/s x 3 s = 6. Sliding along the wall keeps the 6 m in z, with more tolerance
  // for what the contact costs. The wall it starts in begins at x = 0.1, so being pushed out ends
  // at 0.1 - 0.3 = -0.2.
  const Case cases[] = {
      {"a wall stops it", wall, {2, 0, 0}, {2.7f, 0, 0}, 0.02f},
      {"walking into a wall at 45 degrees slides along it", wall, {2, 0, 2}, {2.7f, 0, 6.0f}, 0.25f},
      {"a kinematic machine stops it",
       R"({"name": "Van", "position": [4, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 20]},
          {"type": "Rigidbody", "is_kinematic": true}]})",
       {2, 0, 0},
       {2.7f, 0, 0},
       0.02f},
      {"a low kerb is walked up", box("Kerb", {13, 0.1f, 0}, {20, 0.2f, 20}), {2, 0, 0}, {6, 0.2f, 0}, 0.03f},
      {"a waist-high ledge stops it", box("Ledge", {13, 0.5f, 0}, {20, 1, 20}), {2, 0, 0}, {2.7f, 0, 0}, 0.02f},
      {"spawned half inside a wall it is pushed out",
       box("Wall", {0.6f, 1.5f, 0}, {1, 3, 20}),
       {0, 0, 0},
       {-0.2f, 0, 0},
       0.02f},
      {"a trigger is walked through",
       box("Zone", {4, 1, 0}, {2, 2, 20}, R"("is_trigger": true, )"),
       {2, 0, 0},
       {6, 0, 0},
       0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_touches.clear();
    ASSERT_NO_FATAL_FAILURE(load(kGround + ", " + c.obstacle + ", " + walker(c.speed)));
    engine.frame(gw::test::kFrame);
    for (int i = 0; i < 150; ++i) engine.frame(0.02);
    const glm::vec3 p = pos("/Worker");
    EXPECT_NEAR(p.x, c.end.x, c.tolerance);
    EXPECT_NEAR(p.y, c.end.y, 0.02f);
    EXPECT_NEAR(p.z, c.end.z, c.tolerance);
    EXPECT_TRUE(at("/Worker").get_component<gw::CharacterController>()->is_grounded());
    // Only one obstacle is named Zone, and it is the trigger; in the other cases the count has to
    // be 0.
    EXPECT_EQ(touches("Worker", "Zone"), c.obstacle.find("is_trigger") != std::string::npos ? 1 : 0)
        << "a trigger sees the walker pass";
  }
}

// ---- Rays ----

TEST_F(Physics, RaycastHitsTheNearestSolidColliderAndPassesTriggers) {
  // Along the ray at y = 1 the trigger Glass fills x = 1.5 to 2.5, Near 4.5 to 5.5, and Far,
  // doubled by its scale, 7 to 9. The hook hangs at (0, 5, 3), out of that ray's way.
  ASSERT_NO_FATAL_FAILURE(load(
      R"({"name": "Glass", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "is_trigger": true, "size": [1, 4, 4]}]},
          {"name": "Near", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 4]}]},
          {"name": "Far", "position": [8, 1, 0], "scale": [2, 1, 1], "components": [{"type": "BoxCollider", "size": [1, 4, 4]}]},
          {"name": "Crane", "position": [0, 6, 0], "components": [{"type": "Rigidbody", "freeze_all": true}],
           "children": [{"name": "Hook", "position": [0, -1, 3], "components": [{"type": "SphereCollider", "radius": 0.5}]}]})"));
  gw::PhysicsWorld::RaycastHit hit;
  // No frame has run since the load, so the ray itself has to see to it that the colliders are
  // known.
  ASSERT_TRUE(world.raycast({0, 1, 0}, {10, 1, 0}, hit)) << "before the first step too";
  EXPECT_EQ(hit.object, &at("/Near"));
  EXPECT_EQ(hit.collider, at("/Near").get_component<gw::BoxCollider>());
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

  ASSERT_TRUE(world.raycast({0, 1, 0}, {10, 1, 0}, hit, &at("/Near")));
  EXPECT_EQ(hit.object, &at("/Far")) << "the ignored object is passed";
  EXPECT_NEAR(hit.point.x, 7.0f, 1e-3f) << "twice as wide by its scale";

  at("/Near").transform().set_local_scale({3, 1, 1});
  // Near is now 3 m wide around x = 5, which brings its face to 3.5.
  run(0.05);
  ASSERT_TRUE(world.raycast({0, 1, 0}, {10, 1, 0}, hit));
  EXPECT_NEAR(hit.point.x, 3.5f, 1e-3f) << "a scale change reshapes a static collider";

  // Ends at x = 3, short of that face: a ray covers only the stretch between its two points.
  EXPECT_FALSE(world.raycast({0, 1, 0}, {3, 1, 0}, hit)) << "only the trigger is on the way";
  // A ray of no length hits nothing and has no direction to work out.
  EXPECT_FALSE(world.raycast({0, 1, 0}, {0, 1, 0}, hit));

  ASSERT_TRUE(world.raycast({0, 10, 3}, {0, 0, 3}, hit));
  EXPECT_EQ(hit.object, &at("/Crane/Hook")) << "a body's child collider is named";
  // The sphere's top: centre at 5 plus the radius of 0.5.
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  // Ignoring an object covers the colliders on its children as well, so the hook is passed and
  // nothing else lies below.
  EXPECT_FALSE(world.raycast({0, 10, 3}, {0, 0, 3}, hit, &at("/Crane")));
}
