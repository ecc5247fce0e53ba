// The tool in sight: a mark on the ground under the tool of the machine being driven (none for a
// parked one), and panels that go see-through while the tool is drawn behind them.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/ui_system.hpp"
#include "test_support.hpp"
#include "vehicles/tool_sight.hpp"

namespace {

// A machine whose tool hangs 3 m up and 6 m ahead, over a ground whose top is at y = 0; a
// camera 10 m behind looking along +Z; a 300x200 panel in the middle of a 1280x720 screen.
const char* const kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Machine", "components": [{"type": "Rigidbody", "mass": 1000, "is_kinematic": true},
      {"type": "VehicleController"}],
   "children": [{"name": "Body", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0]}]},
                {"name": "Tool", "position": [0, 3, 6]}]},
  {"name": "Eye", "position": [0, 3, -10], "components": [{"type": "Camera", "fov": 60}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
     {"name": "Panel", "components": [{"type": "RectTransform", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
        "pivot": [0.5, 0.5], "offset": [0, 0], "size": [300, 200]}, {"type": "Image"}, {"type": "CanvasGroup"}]}]},
  {"name": "Sight", "components": [{"type": "ToolSight", "tools": ["/Machine/Tool"], "panels": ["/Canvas/Panel"]}],
   "children": [{"name": "Ring", "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]}]}]})";

class ToolSightTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine.add_system(&ui);
    ASSERT_TRUE(engine.load_scene_json(kScene));
    engine.frame(gw::test::kFrame);
  }
  void TearDown() override { engine.remove_system(&ui); }
  gw::SceneObject& obj(const char* path) { return *engine.find_path(path); }
  void drive(bool on) { gw::VehicleController::drive(&obj("/Machine"), on); }
  void settle() {
    engine.frame(gw::test::kFrame);
    engine.frame(gw::test::kFrame);  // the physics world has the poses of a step
  }
  bool ring_shown() { return obj("/Sight/Ring").get_component<gw::MeshRenderer>()->visible; }
  float panel_alpha() { return obj("/Canvas/Panel").get_component<gw::CanvasGroup>()->alpha; }

  gw::Engine engine;
  gw::PhysicsWorld physics{engine};
  gw::UiSystem ui{engine};
};

TEST_F(ToolSightTest, TheMarkLiesOnTheGroundUnderTheDrivenMachinesToolOnly) {
  settle();
  EXPECT_FALSE(ring_shown()) << "a parked machine's tool gets no mark";
  drive(true);
  for (const glm::vec3 tool : {glm::vec3(0, 3, 6), glm::vec3(-4, 1, 5), glm::vec3(7, 8, -3)}) {
    SCOPED_TRACE(tool.x);
    obj("/Machine/Tool").transform().set_world_position(tool);
    settle();
    EXPECT_TRUE(ring_shown());
    const glm::vec3 at = obj("/Sight").transform().world_position();
    EXPECT_NEAR(glm::distance(at, glm::vec3(tool.x, 0.04f, tool.z)), 0.0f, 0.01f);
  }
  obj("/Machine/Tool").transform().set_world_position({300, 3, 0});  // beyond the ground
  settle();
  EXPECT_FALSE(ring_shown());
  drive(false);
  obj("/Machine/Tool").transform().set_world_position({0, 3, 6});
  settle();
  EXPECT_FALSE(ring_shown());
}

TEST_F(ToolSightTest, APanelGoesSeeThroughWhileTheToolIsDrawnBehindIt) {
  drive(true);
  const struct {
    glm::vec3 tool;
    float alpha;
  } cases[] = {
      {{0, 3, 6}, 0.3f},    // straight ahead of the camera: the middle of the screen
      {{1, 4, 6}, 0.3f},    // a little off the middle, still behind the panel
      {{8, 3, 6}, 1.0f},    // well to the right: clear of it
      {{0, 3, -20}, 1.0f},  // behind the camera: not drawn at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool.x);
    obj("/Machine/Tool").transform().set_world_position(c.tool);
    settle();
    EXPECT_EQ(panel_alpha(), c.alpha);
  }
  obj("/Machine/Tool").transform().set_world_position({0, 3, 6});
  settle();
  ASSERT_EQ(panel_alpha(), 0.3f);
  drive(false);
  settle();
  EXPECT_EQ(panel_alpha(), 1.0f) << "only the driven machine's tool counts";
}

TEST(CameraScreenPoint, ThePointLookedAtIsTheMiddleAndRightIsRight) {
  gw::Engine engine;
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "Eye", "position": [0, 0, -10],
      "components": [{"type": "Camera", "fov": 90}]}]})"));
  const auto* cam = engine.find_path("/Eye")->get_component<gw::Camera>();
  const glm::vec2 screen(1280, 720);
  const auto mid = cam->screen_point({0, 0, 0}, screen);
  ASSERT_TRUE(mid.has_value());
  EXPECT_NEAR(glm::distance(*mid, glm::vec2(640, 360)), 0.0f, 0.01f);
  // Vertical field of 90 degrees: 10 m ahead, 10 m up is the top edge; right (+X) is right.
  const auto top = cam->screen_point({0, 10, 0}, screen);
  EXPECT_NEAR(top->y, 0.0f, 0.01f);
  EXPECT_GT(cam->screen_point({1, 0, 0}, screen)->x, 640.0f);
  EXPECT_FALSE(cam->screen_point({0, 0, -20}, screen).has_value());
}

}  // namespace
