// Local Euler angles read back exactly as set (folded into 0..360), world poses through
// parents (kept between reads, and fresh after any change above), and re-parenting that keeps
// the world pose.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

TEST(Transform, EulerReadsBackAsSetFoldedIntoZeroTo360) {
  struct Case {
    float set, read;
  };
  const Case cases[] = {{0, 0},
                        {40.5f, 40.5f},
                        {360, 0},
                        {370, 10},
                        {-10, 350},
                        {-90, 270},
                        {720.25f, 0.25f},
                        {180, 180},
                        {-180, 180},
                        {359.75f, 359.75f},
                        {-0.001f, 360.0f - 0.001f}};
  gw::Engine e;
  gw::SceneObject& o = e.create_object("O");
  for (const Case& c : cases) {
    o.transform().set_local_euler({c.set, c.set, c.set});
    EXPECT_EQ(o.transform().local_euler().x, c.read) << "set " << c.set;
    EXPECT_EQ(o.transform().local_euler().z, c.read) << "set " << c.set;
  }
}

TEST(Transform, IncrementsAddToTheLastDigit) {
  // A joint at 39.5 that is stepped by +1 reads 40.5 exactly, and back to 39.5.
  gw::Engine e;
  gw::SceneObject& o = e.create_object("Boom");
  o.transform().set_local_euler({39.5f, 0, 0});
  o.transform().set_local_euler(o.transform().local_euler() + glm::vec3(1, 0, 0));
  EXPECT_EQ(o.transform().local_euler().x, 40.5f);
  o.transform().set_local_euler(o.transform().local_euler() - glm::vec3(1, 0, 0));
  EXPECT_EQ(o.transform().local_euler().x, 39.5f);
  // Below zero the angle wraps: 0 - 5 reads 355.
  o.transform().set_local_euler({0, 0, 0});
  o.transform().set_local_euler(o.transform().local_euler() - glm::vec3(0, 5, 0));
  EXPECT_EQ(o.transform().local_euler().y, 355.0f);
}

TEST(Transform, WorldPoseThroughParentsAndReparentKeepingIt) {
  gw::Engine e;
  gw::SceneObject& parent = e.create_object("Parent");
  gw::SceneObject& child = e.create_object("Child");
  parent.transform().set_local_position({10, 0, 0});
  parent.transform().set_local_euler({0, 90, 0});
  parent.transform().set_local_scale({2, 2, 2});
  child.set_parent(&parent, false);
  child.transform().set_local_position({0, 0, 1});
  // +Z turned 90 degrees about Y points along +X; scaled by 2.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().world_position(), glm::vec3(12, 0, 0), 1e-4f)));
  EXPECT_NEAR(child.transform().world_euler().y, 90.0f, 1e-3f);

  const glm::vec3 world = child.transform().world_position();
  const glm::quat rot = child.transform().world_rotation();
  child.set_parent(nullptr, true);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().world_position(), world, 1e-4f)));
  EXPECT_NEAR(std::abs(glm::dot(child.transform().world_rotation(), rot)), 1.0f, 1e-5f);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().local_scale(), glm::vec3(2), 1e-4f)));

  // Back under a rotated parent, still in place.
  child.set_parent(&parent, true);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(child.transform().world_position(), world, 1e-4f)));
}

TEST(Transform, WorldRotationRoundTripsThroughEuler) {
  const glm::vec3 angles[] = {{10, 20, 30}, {-45, 170, 5}, {89, 0, 0}, {0, 270, 0}, {30, -60, 120}};
  for (const glm::vec3& a : angles) {
    const glm::quat q = gw::Transform::euler_to_quat(a);
    const glm::quat back = gw::Transform::euler_to_quat(gw::Transform::quat_to_euler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z;
  }
}

TEST(Transform, ActivityFollowsEveryParent) {
  gw::Engine e;
  gw::SceneObject& a = e.create_object("A");
  gw::SceneObject& b = e.create_object("B");
  gw::SceneObject& c = e.create_object("C");
  b.set_parent(&a);
  c.set_parent(&b);
  a.set_active(false);
  EXPECT_TRUE(c.active_self());
  EXPECT_FALSE(c.active_in_hierarchy());
  EXPECT_EQ(e.find("C"), nullptr) << "find by name sees active objects only";
  EXPECT_EQ(e.find_path("/A/B/C"), &c) << "a path finds any object";
  a.set_active(true);
  b.set_active(false);
  EXPECT_TRUE(a.active_in_hierarchy());
  EXPECT_FALSE(c.active_in_hierarchy());
  b.set_active(true);
  EXPECT_EQ(e.find("C"), &c);
  EXPECT_EQ(a.find_child("B/C"), &c);
  EXPECT_EQ(c.find_child("../.."), &a);
  EXPECT_EQ(a.child(0), &b);
  EXPECT_EQ(a.child(1), nullptr);
  c.set_parent(&c);  // refused: an object cannot hold itself
  EXPECT_EQ(c.parent(), &b);
  a.set_parent(&c);  // refused: a parent cannot go under its own child
  EXPECT_EQ(a.parent(), nullptr);
}

// The world pose is kept between reads: every way of moving an object, or one above it, or of
// hanging it elsewhere, must show in the next read of it and of everything below it. After each
// change the kept poses of a four-level chain (read just before, so they are fresh) must equal
// the product of the local matrices worked out from scratch.
TEST(Transform, KeptWorldPoseFollowsEveryChangeAboveAndBelow) {
  gw::Engine e;
  gw::SceneObject& a = e.create_object("A");
  gw::SceneObject& b = e.create_object("B");
  gw::SceneObject& c = e.create_object("C");
  gw::SceneObject& d = e.create_object("D");
  gw::SceneObject& other = e.create_object("Other");
  b.set_parent(&a, false);
  c.set_parent(&b, false);
  d.set_parent(&c, false);
  other.transform().set_local_position({-3, 4, 5});
  other.transform().set_local_euler({0, 30, 0});
  for (gw::SceneObject* o : {&a, &b, &c, &d}) {
    o->transform().set_local_position({1, 0.5f, -2});
    o->transform().set_local_euler({10, 20, 30});
  }
  gw::SceneObject* chain[] = {&a, &b, &c, &d};
  auto from_scratch = [](const gw::SceneObject& o) {
    glm::mat4 m(1.0f);
    for (const gw::SceneObject* at = &o; at; at = at->parent()) m = at->transform().local_matrix() * m;
    return m;
  };
  auto rotation_from_scratch = [](const gw::SceneObject& o) {
    glm::quat q(1, 0, 0, 0);
    for (const gw::SceneObject* at = &o; at; at = at->parent()) q = at->transform().local_rotation() * q;
    return q;
  };
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"top moved",
       [&] {
         a.transform().set_local_position({5, 0, 0});
       }},
      {"top turned",
       [&] {
         a.transform().set_local_euler({0, 90, 0});
       }},
      {"top scaled",
       [&] {
         a.transform().set_local_scale({2, 1, 0.5f});
       }},
      {"middle moved",
       [&] {
         b.transform().set_local_position({0, 3, 0});
       }},
      {"middle turned",
       [&] {
         c.transform().set_local_euler({45, 0, 0});
       }},
      {"bottom moved in the world",
       [&] {
         d.transform().set_world_position({7, 8, 9});
       }},
      {"middle turned in the world",
       [&] { b.transform().set_world_rotation(glm::angleAxis(1.0f, glm::vec3(0, 0, 1))); }},
      {"middle set from a world matrix",
       [&] { c.transform().set_from_world_matrix(other.transform().world_matrix()); }},
      {"middle hung under another, local pose kept", [&] { b.set_parent(&other, false); }},
      {"middle back under the top, world pose kept", [&] { b.set_parent(&a, true); }},
      {"the other moved while nothing hangs from it",
       [&] {
         other.transform().set_local_position({0, 0, 0});
       }},
      {"bottom made a root", [&] { d.set_parent(nullptr, false); }},
      {"bottom hung back, then the top moved",
       [&] {
         d.set_parent(&c, false);
         a.transform().set_local_position({-1, -1, -1});
       }},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.name);
    for (gw::SceneObject* o : chain) (void)o->transform().world_matrix();  // all kept and fresh
    ch.apply();
    for (gw::SceneObject* o : chain) {
      SCOPED_TRACE(o->name());
      const glm::mat4 want = from_scratch(*o), got = o->transform().world_matrix();
      for (int col = 0; col < 4; ++col)
        EXPECT_TRUE(glm::all(glm::epsilonEqual(got[col], want[col], 1e-4f))) << "column " << col;
      EXPECT_TRUE(glm::all(glm::epsilonEqual(o->transform().world_position(), glm::vec3(want[3]), 1e-4f)));
      EXPECT_NEAR(std::abs(glm::dot(o->transform().world_rotation(), rotation_from_scratch(*o))), 1.0f, 1e-5f);
    }
  }
}
