// Tweens of local position, rotation and scale.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "test_support.hpp"

namespace {
// Starts tweens from a component and steps the engine to check where they land, which one wins and
// when the completion callback runs. The component adds nothing of its own; it is there to start
// tweens, and the object moved can be a different one. Destroying either side therefore has its
// own effect, which the tests keep apart.
struct Mover : gw::Component {};
}  // namespace

TEST(Tweens, EndExactlyOnTargetInGameTimeAndCompleteOnce) {
  gw::Engine e;
  gw::SceneObject& o = e.create_object("O");
  auto& m = o.add_component<Mover>();
  int done = 0;
  // A third has no exact float value, yet the end is compared with ==, so the last step must land
  // on the target itself.
  m.tween_local_position(o, {1.0f / 3.0f, 2, -7}, 0.7f, [&] { ++done; });
  m.tween_local_euler(o, {61, 0, 0}, 0.5f);
  m.tween_local_scale(o, {1, 1.5f, 1}, 0.5f);
  gw::test::run_for(e, 0.35);
  const glm::vec3 mid = o.transform().local_position();
  EXPECT_GT(mid.y, 0.0f);
  EXPECT_LT(mid.y, 2.0f);
  EXPECT_EQ(done, 0);

  e.time().set_time_scale(0);  // paused: the tween holds where it is
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(o.transform().local_position(), mid);
  e.time().set_time_scale(1);
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(o.transform().local_position(), glm::vec3(1.0f / 3.0f, 2, -7));
  EXPECT_EQ(o.transform().local_euler(), glm::vec3(61, 0, 0));
  EXPECT_EQ(o.transform().local_scale(), glm::vec3(1, 1.5f, 1));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(e.tweener().size(), 0u);
}

TEST(Tweens, OnTheSamePropertyTheLaterStartedWins) {
  gw::Engine e;
  gw::SceneObject& o = e.create_object("O");
  auto& m = o.add_component<Mover>();
  std::vector<int> order;
  m.tween_local_position(o, {5, 0, 0}, 0.2f, [&] { order.push_back(1); });
  // Both tweens run to the end and both callbacks fire, in starting order; the later one writes
  // last, so x ends at 9.
  m.tween_local_position(o, {9, 0, 0}, 0.2f, [&] { order.push_back(2); });
  gw::test::run_for(e, 0.5);
  EXPECT_EQ(o.transform().local_position().x, 9.0f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Tweens, EndQuietlyWhenTheObjectOrTheComponentThatStartedThemIsGone) {
  gw::Engine e;
  gw::SceneObject& target = e.create_object("Target");
  gw::SceneObject& starter = e.create_object("Starter");
  auto& m = starter.add_component<Mover>();
  gw::SceneObject& other = e.create_object("Other");
  int done = 0;
  m.tween_local_position(target, {1, 0, 0}, 0.3f, [&] { ++done; });
  m.tween_local_position(other, {1, 0, 0}, 0.3f, [&] { ++done; });
  e.destroy(target);
  // The second tween loses its starter but not its target, so the move completes while its
  // callback is dropped.
  e.destroy(m);
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(other.transform().local_position().x, 1.0f) << "the tween still finishes its move";
  EXPECT_EQ(e.tweener().size(), 0u);
}

TEST(Tweens, RotationsTurnTheShortWayRound) {
  gw::Engine e;
  gw::SceneObject& o = e.create_object("Bucket");
  auto& m = o.add_component<Mover>();
  o.transform().set_local_euler({-70, 350, 10});  // reads (290, 350, 10)
  m.tween_local_euler(o, {0, 10, 0}, 1.0f);
  float worst = 0;
  // 70 frames of 1/60 s are about 1.17 s, enough to pass the end of the 1 s tween.
  for (int i = 0; i < 70; ++i) {
    e.frame(1.0 / 60);
    const float x = gw::Transform::wrap360(o.transform().local_euler().x);
    // The start, 290, counts as 70 from zero. Turning the long way would pass 180 and break the
    // limit below.
    worst = std::max(worst, x > 180 ? 360 - x : x);  // distance from 0 the short way
    const float y = o.transform().local_euler().y;
    // The short way from 350 to 10 crosses zero, so yaw stays within these two bands.
    EXPECT_TRUE(y >= 349.99f || y <= 10.01f) << "yaw " << y << " went the long way";
  }
  EXPECT_LE(worst, 70.0f + 1e-3f);
  EXPECT_EQ(o.transform().local_euler(), glm::vec3(0, 10, 0));
}
