// What stays behind: hidden and out from under its parent once the scene starts, shown where the
// parent stood once the parent is destroyed (and not when it is only switched off); the dig
// spot's hole does the same when a dig spot is scooped away.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/remains.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"

namespace {

class RemainsTest : public ::testing::Test {
protected:
  // An ASSERT here ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well. The frame at the end starts the scene, which is when Remains moves out from
  // under its parent.
  void load(const std::string& objects) {
    engine.set_assets_dir(GW_ASSETS_DIR);
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [)" + objects + "]}"));
    engine.frame(1.0 / 60.0);
  }
  gw::Engine engine;
};

// The two holes have different names because both end up directly under Site, where they are
// looked up by name.
const char* kTwoHeaps = R"({"name": "Site", "position": [10, 0, 0], "children": [
    {"name": "Heap", "position": [2, 0, 3], "rotation": [0, 90, 0], "children": [
      {"name": "Hole", "position": [1, 0, 0], "components": [{"type": "Remains"}], "children": [{"name": "Patch"}, {"name": "Crumb"}]}]},
    {"name": "Other", "position": [-2, 0, 3], "children": [
      {"name": "Hole2", "components": [{"type": "Remains"}], "children": [{"name": "Patch"}]}]}]})";

}  // namespace

TEST_F(RemainsTest, ShownWhereTheParentStoodOnceItIsDestroyedAndOnlyThen) {
  ASSERT_NO_FATAL_FAILURE(load(kTwoHeaps));
  gw::SceneObject* site = engine.find_path("/Site");
  gw::SceneObject* hole = engine.find_path("/Site/Hole");
  ASSERT_NE(hole, nullptr) << "moved out from under the heap, to the site";
  EXPECT_EQ(engine.find_path("/Site/Heap/Hole"), nullptr);
  const glm::vec3 where = hole->transform().world_position();
  // Site at x = 10 and Heap at (2, 0, 3) put the heap at (12, 0, 3); its 90 degree turn about y
  // takes the hole's (1, 0, 0) to (0, 0, -1), which gives (12, 0, 2).
  EXPECT_LT(glm::distance(where, glm::vec3(12, 0, 2)), 1e-4f) << "where it was in the world (the heap is turned)";
  for (const auto& c : hole->children()) EXPECT_FALSE(c->active_in_hierarchy()) << c->name();

  gw::SceneObject* other = engine.find_path("/Site/Other");
  other->set_active(false);
  engine.destroy(*engine.find_path("/Site/Heap"));
  // The heap goes at the end of this frame, so the hole gets a second one in which to show itself.
  engine.frame(1.0 / 60.0);
  engine.frame(1.0 / 60.0);
  EXPECT_TRUE(hole->get_component<gw::Remains>()->shown);
  for (const auto& c : hole->children()) EXPECT_TRUE(c->active_in_hierarchy()) << c->name();
  EXPECT_LT(glm::distance(hole->transform().world_position(), where), 1e-4f);

  gw::SceneObject* other_hole = site->find_child("Hole2");
  ASSERT_NE(other_hole, nullptr);
  EXPECT_FALSE(other_hole->child(0)->active_in_hierarchy()) << "a heap only switched off leaves its hole hidden";
  EXPECT_FALSE(other_hole->get_component<gw::Remains>()->shown);
}

TEST_F(RemainsTest, AScoopedDigSpotLeavesItsHoleOnTheGround) {
  ASSERT_NO_FATAL_FAILURE(
      load(R"({"name": "Level", "children": [{"prefab": "dig_spot", "name": "Spot", "position": [4, 0, 6]}]})"));
  EXPECT_TRUE(gw::check_scene(engine).empty());
  gw::SceneObject* spot = engine.find_path("/Level/Spot");
  // The hole is found beside the spot, not below it, because the frame in load has already moved
  // it.
  gw::SceneObject* hole = engine.find_path("/Level/Hole");
  ASSERT_TRUE(spot && hole);
  EXPECT_FALSE(hole->compare_tag("DigArea")) << "nothing a task or the autopilot would take for a spot";
  for (const auto& c : hole->children()) EXPECT_FALSE(c->active_in_hierarchy());
  engine.destroy(*spot);
  engine.frame(1.0 / 60.0);
  engine.frame(1.0 / 60.0);
  int shown = 0;
  for (const auto& c : hole->children()) shown += c->active_in_hierarchy() ? 1 : 0;
  // A lower bound, so the prefab may gain more pieces without changing the test.
  EXPECT_GE(shown, 2);
  const glm::vec3 at = hole->transform().world_position();
  // Only the place on the ground is compared; the height is left to the prefab.
  EXPECT_NEAR(at.x, 4.0f, 1e-4f);
  EXPECT_NEAR(at.z, 6.0f, 1e-4f);
}
