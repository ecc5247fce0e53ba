// The autopilots' ground-plane planning: how far a point is from a solid's footprint, and grid
// paths that go round walls (upright or turned) to a spot at the asked reach, that get a
// machine out of a tight start, and that are empty when there is nowhere to stand.
#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/path_planner.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"

namespace {

using autoplay::flat;

class PathPlanner : public ::testing::Test {
protected:
  gw::Engine engine;
  std::vector<const gw::Collider*> solids;

  // An upright box wall: its centre on the ground plane, its size, and its turn about Y.
  gw::BoxCollider& wall(glm::vec2 at, glm::vec3 size, float yaw = 0.0f, glm::vec3 scale = glm::vec3(1.0f)) {
    gw::SceneObject& o = gw::SceneObject::create("Wall");
    o.transform().set_local_position({at.x, 0.5f * size.y, at.y});
    o.transform().set_local_euler({0, yaw, 0});
    o.transform().set_local_scale(scale);
    auto& box = o.add_component<gw::BoxCollider>();
    box.size = size;
    solids.push_back(&box);
    return box;
  }
  float nearest(glm::vec2 p) const {
    float d = 1e9f;
    for (const gw::Collider* c : solids) d = std::min(d, autoplay::clearance(*c, p));
    return d;
  }
};

TEST_F(PathPlanner, ClearanceFromEachKindOfFootprint) {
  // A 4 x 2 box turned 90 degrees (its X along world Z) under a parent twice as big, at (10, 0).
  gw::SceneObject& parent = gw::SceneObject::create("Parent");
  parent.transform().set_local_scale(glm::vec3(2.0f));
  gw::SceneObject& turned = gw::SceneObject::create("Turned");
  turned.set_parent(&parent, false);
  turned.transform().set_local_position({5, 0, 0});
  turned.transform().set_local_euler({0, 90, 0});
  auto& box = turned.add_component<gw::BoxCollider>();
  box.size = {4, 1, 2};  // 8 x 4 in the world: 8 along world Z, 4 along world X
  gw::SceneObject& ball = gw::SceneObject::create("Ball");
  ball.transform().set_local_position({0, 0, -10});
  ball.transform().set_local_scale({1, 3, 1});
  auto& sphere = ball.add_component<gw::SphereCollider>();
  sphere.radius = 1.0f;  // 3 by the largest axis of the scale
  gw::SceneObject& post = gw::SceneObject::create("Post");
  post.transform().set_local_position({-10, 0, 0});
  auto& capsule = post.add_component<gw::CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.center = {1, 0, 0};  // the post's footprint is at (-9, 0)
  struct Case {
    const gw::Collider* c;
    glm::vec2 p;
    float want;
  };
  const Case cases[] = {
      {&box, {10, 0}, 0.0f},                  // inside
      {&box, {10, 4}, 0.0f},                  // on the end
      {&box, {10, 6}, 2.0f},                  // beyond the end, along world Z
      {&box, {14, 0}, 2.0f},                  // beside it, along world X
      {&box, {15, 7}, std::sqrt(9.0f + 9.0f)},  // off a corner
      {&sphere, {0, -10}, 0.0f},
      {&sphere, {0, -5}, 2.0f},
      {&capsule, {-9, 2}, 1.5f},
      {&capsule, {-10, 0}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c->object().name() + " at " + std::to_string(c.p.x) + ", " + std::to_string(c.p.y));
    EXPECT_NEAR(autoplay::clearance(*c.c, c.p), c.want, 1e-3f);
    EXPECT_NEAR(autoplay::Footprint(*c.c).clearance(c.p), c.want, 1e-3f);
  }
}

// A wall across the straight line, upright or turned, and the same wall from the other side:
// the path reaches the circle of the reach round the aim, and every waypoint and every point
// between them keeps the machine's radius from the wall (the points between, less half a cell:
// the straight lines are checked at half-cell steps).
TEST_F(PathPlanner, PathsGoRoundWallsToTheAskedReach) {
  struct Case {
    const char* name;
    glm::vec2 start, aim;
    float yaw;
    float reach;
  };
  const Case cases[] = {
      {"wall across the way", {0, -12}, {0, 12}, 0.0f, 0.0f},
      {"turned 30 degrees", {0, -12}, {0, 12}, 30.0f, 0.0f},
      {"turned 45 degrees, from the other side, with a reach", {2, 14}, {-1, -12}, 45.0f, 4.0f},
      {"nearly along the way", {-3, -14}, {3, 14}, 80.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    solids.clear();
    wall({0, 0}, {16, 3, 1}, c.yaw);
    autoplay::PathRequest r;
    r.start = c.start;
    r.aim = c.aim;
    r.reach = c.reach;
    const std::vector<glm::vec2> path = autoplay::plan_path(r, solids);
    ASSERT_FALSE(path.empty());
    const float band = c.reach > 0.0f ? r.tolerance : 0.75f * r.cell;
    EXPECT_NEAR(glm::distance(path.back(), c.aim), c.reach, band);
    const float slack = 0.5f * r.cell;
    glm::vec2 from = path.front();
    for (const glm::vec2 p : path) {
      EXPECT_GE(nearest(p), r.radius - 1e-3f) << "waypoint " << p.x << ", " << p.y;
      for (int k = 1; k < 20; ++k) {
        const glm::vec2 q = glm::mix(from, p, static_cast<float>(k) / 20.0f);
        EXPECT_GE(nearest(q), r.radius - slack) << "between waypoints at " << q.x << ", " << q.y;
      }
      from = p;
    }
  }
}

TEST_F(PathPlanner, TightStartGetsOutAndNowhereToStandIsEmpty) {
  // Walls on three sides 1 m from the start, the fourth side open only past a gap narrower than
  // the machine: the way out is passable at a price.
  wall({0, 1.5f}, {4, 2, 1});
  wall({1.5f, 0}, {1, 2, 4});
  wall({-1.5f, 0}, {1, 2, 4});
  wall({1.3f, -1.5f}, {1.4f, 2, 1});
  wall({-1.3f, -1.5f}, {1.4f, 2, 1});
  autoplay::PathRequest r;
  r.start = {0, 0};
  r.aim = {0, -15};
  r.radius = 2.6f;
  const std::vector<glm::vec2> out = autoplay::plan_path(r, solids);
  ASSERT_FALSE(out.empty());
  EXPECT_LT(glm::distance(out.back(), r.aim), r.cell);

  // The aim in the middle of a block far wider than the grid's margin round it, asked to stand
  // on the aim itself: no free cell anywhere on the circle.
  solids.clear();
  wall({40, 0}, {60, 2, 60});
  r.start = {0, 0};
  r.aim = {40, 0};
  r.reach = 0.0f;
  EXPECT_TRUE(autoplay::plan_path(r, solids).empty());
}

}  // namespace
