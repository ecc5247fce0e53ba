// Copies of scene objects placed at run time (the time bomb and the explosion), and rigid
// bodies given by the physics layer's registered name.
#include <gtest/gtest.h>

#include "game_flow/copy_object.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "test_support.hpp"

namespace {

// A component with one field of each kind a copy must treat differently: plain values that carry
// over, a reference that is left empty, and a runtime counter that begins again at zero.
class CopyProbe : public gw::Component {
public:
  int count = 0;
  std::string label;
  gw::Ref<gw::SceneObject> peer;
  int starts = 0;  // runtime
  void on_start() override { ++starts; }
};

}  // namespace

// The scene text below names the type and its fields by these strings. The runtime mark on starts
// sets it apart from count and label, and the second test relies on that.
GW_COMPONENT(CopyProbe, [](gw::TypeBuilder<CopyProbe>& t) {
  t.field("count", &CopyProbe::count);
  t.field("label", &CopyProbe::label);
  t.field("peer", &CopyProbe::peer).optional();
  t.field("starts", &CopyProbe::starts).runtime();
});

namespace {

class Copies : public ::testing::Test {
protected:
  void SetUp() override {
    // The bomb is hidden twice, by its own flag and by its parent's, so its probe never starts.
    // The collider is disabled and Light is switched off so that a copy which reset such flags to
    // their defaults would show.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [
      {"name": "Templates", "active": false, "children": [
        {"name": "Bomb", "tag": "Bomb", "active": false, "position": [3, 4, 5], "scale": [2, 2, 2],
         "components": [{"type": "CopyProbe", "count": 7, "label": "tick", "peer": "Fuse"},
                        {"type": "BoxCollider", "is_trigger": true, "size": [1, 2, 3], "enabled": false}],
         "children": [
           {"name": "Fuse", "position": [0, 1, 0], "rotation": [0, 0, 90]},
           {"name": "Light", "active": false, "children": [{"name": "Bulb", "tag": "Lamp"}]}]}]},
      {"name": "Marker", "position": [10, 0, 0], "rotation": [0, 90, 0]}]})"));
    e.frame(gw::test::kFrame);
  }
  // Dereferenced without a check, so the path must match the scene loaded in SetUp.
  gw::SceneObject& bomb() { return *e.find_path("/Templates/Bomb"); }
  gw::Engine e;
  gw::log::Capture log;
};

}  // namespace

TEST_F(Copies, ACopyOfAHiddenTemplateIsAVisibleRootWithTheSameTreeAndValues) {
  const glm::quat turn = gw::Transform::euler_to_quat({0, 90, 0});
  gw::SceneObject& copy = copy_object(bomb(), {10, 0, 0}, turn);
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_TRUE(copy.active_in_hierarchy()) << "the template is hidden, the copy is not";
  EXPECT_EQ(copy.name(), "Bomb");
  EXPECT_EQ(copy.tag(), "Bomb");
  EXPECT_EQ(copy.transform().world_position(), glm::vec3(10, 0, 0));
  EXPECT_NEAR(copy.transform().local_euler().y, 90.0f, 1e-3f);
  // Position and rotation come from the call, replacing the template's (3, 4, 5), while the scale
  // of 2 is kept.
  EXPECT_EQ(copy.transform().local_scale(), glm::vec3(2)) << "the template's scale comes along";
  ASSERT_EQ(copy.child_count(), 2u);
  const gw::SceneObject* fuse = copy.find_child("Fuse");
  ASSERT_NE(fuse, nullptr);
  EXPECT_NE(fuse, bomb().find_child("Fuse"));
  EXPECT_EQ(fuse->transform().local_position(), glm::vec3(0, 1, 0));
  EXPECT_EQ(fuse->transform().local_euler(), glm::vec3(0, 0, 90));
  EXPECT_FALSE(copy.find_child("Light")->active_self()) << "children keep their own flags";
  EXPECT_EQ(copy.find_child("Light/Bulb")->tag(), "Lamp");

  auto* probe = copy.get_component<CopyProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 7);
  EXPECT_EQ(probe->label, "tick");
  EXPECT_FALSE(probe->peer) << "references are not copied";
  auto* box = copy.get_component<gw::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->is_trigger);
  EXPECT_EQ(box->size, glm::vec3(1, 2, 3));
  EXPECT_FALSE(box->enabled());

  // The copy lives in the scene: found, started once, and the template is untouched.
  EXPECT_EQ(e.find("Bomb"), &copy);
  // Copying alone does not start the component; on_start runs in the next frame, taking the count
  // from 0 to 1.
  EXPECT_EQ(probe->starts, 0);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(probe->starts, 1);
  EXPECT_EQ(bomb().get_component<CopyProbe>()->starts, 0);
  EXPECT_FALSE(bomb().active_self());
  EXPECT_EQ(bomb().transform().local_position(), glm::vec3(3, 4, 5));
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(Copies, RuntimeStateStartsFreshAndEachCopyIsItsOwn) {
  // Were the counter copied, b would read 6 after its first frame instead of 1.
  bomb().get_component<CopyProbe>()->starts = 5;  // as if the template had been running
  // The quaternion takes w first, so this is no rotation.
  gw::SceneObject& a = copy_object(bomb(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  gw::SceneObject& b = copy_object(bomb(), {1, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(a.get_component<CopyProbe>()->starts, 0);
  // Changed after both copies exist: b still reading 7 shows that they share no storage.
  a.get_component<CopyProbe>()->count = 1;
  EXPECT_EQ(b.get_component<CopyProbe>()->count, 7);
  // The reference a must not be used from here on. With it gone, the lookup by name finds b, not
  // the hidden template of the same name.
  e.destroy(a);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(e.find("Bomb"), &b);
  EXPECT_EQ(b.get_component<CopyProbe>()->starts, 1);
}
