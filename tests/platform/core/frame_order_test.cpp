// The frame order and the lifecycle every component relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "test_support.hpp"

namespace {

// The one record that Recorder and Tracer both append to, so the order of its entries is the order
// of the calls across components and systems. It is global because the engine makes the components
// from JSON, and it outlives a test, so each test that reads it clears it first.
std::vector<std::string> g_calls;

struct Recorder : gw::Component {
  std::string id;
  void on_create() override { g_calls.push_back(id + ":create"); }
  // Starts one of each kind of deferred work with no delay, so the record shows where in a frame
  // the engine runs each kind.
  void on_start() override {
    g_calls.push_back(id + ":start");
    start_sequence(seq());
    invoke("Ping", 0.0f);
    // The callback holds this, so the Recorder has to be alive when the tween ends.
    tween_local_position(object(), {1, 0, 0}, 0.0f, [this] { g_calls.push_back(id + ":tween"); });
  }
  void on_enable() override { g_calls.push_back(id + ":enable"); }
  void on_disable() override { g_calls.push_back(id + ":disable"); }
  void on_physics_step() override { g_calls.push_back(id + ":physics"); }
  void on_frame() override { g_calls.push_back(id + ":frame"); }
  void on_after_frame() override { g_calls.push_back(id + ":after"); }
  void on_ui_draw() override { g_calls.push_back(id + ":ui"); }
  void on_destroy() override { g_calls.push_back(id + ":destroy"); }
  void Ping() { g_calls.push_back(id + ":invoke"); }
  // Waits one frame before it records, so a sequence begun in the first frame shows up in the
  // second.
  gw::Sequence seq() {
    co_await gw::next_frame();
    g_calls.push_back(id + ":sequence");
  }
};

// A component with nothing per frame costs nothing per frame: the engine never calls it.
struct Quiet : gw::Component {};

// Marks the engine's own steps between the component callbacks. The engine is given a bare pointer
// to it, so a test removes it before it goes out of scope.
struct Tracer : gw::EngineSystem {
  void sample_input() override { g_calls.push_back("input"); }
  void physics_step(float) override { g_calls.push_back("world"); }
  void draw_scene() override { g_calls.push_back("draw"); }
  void present() override { g_calls.push_back("present"); }
};

}  // namespace

GW_COMPONENT(Recorder, [](gw::TypeBuilder<Recorder>& t) {
  t.field("id", &Recorder::id);
  // invoke looks the method up by this name, so without the entry "a:invoke" would be absent from
  // the record.
  t.method("Ping", &Recorder::Ping);
});

TEST(FrameOrder, OneFrameRunsEveryStepInTheDocumentedOrder) {
  gw::Engine e;
  Tracer tracer;
  e.add_system(&tracer);
  g_calls.clear();
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "id": "a"}]}]})"));
  // Creation and enabling happen during the load itself, before any frame runs.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:create", "a:enable"}));

  // First frame: 1/60 s owes no physics step yet; start comes before the first frame callback.
  g_calls.clear();
  e.frame(gw::test::kFrame);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"input", "a:start", "a:frame", "a:invoke", "a:tween", "a:after", "draw",
                                               "a:ui", "present"}));

  // A frame of 0.02 s owes one physics step: the component's callback, then the world.
  g_calls.clear();
  e.frame(0.02);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"input", "a:physics", "world", "a:frame", "a:sequence", "a:after",
                                               "draw", "a:ui", "present"}));

  // Destroying takes effect at the end of the frame: this frame still runs the component.
  g_calls.clear();
  e.destroy(*e.find("A"));
  EXPECT_NE(e.find("A"), nullptr);
  e.frame(gw::test::kFrame);
  // Unused time carries over: 0.0167 + 0.02 + 0.0167 = 0.0533 s over three frames has paid for two
  // physics steps, so this 1/60 s frame gets one although the first got none.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"input", "a:physics", "world", "a:frame", "a:after", "draw", "a:ui",
                                               "present", "a:disable", "a:destroy"}));
  EXPECT_EQ(e.find("A"), nullptr);
  e.remove_system(&tracer);
}

TEST(FrameOrder, ComponentsWithoutCallbacksAreNotCalledAndCostNothing) {
  EXPECT_EQ(gw::callbacks_of<Quiet>(), 0u);
  // Only the per-frame callbacks have a bit here; Recorder also overrides create, start, enable,
  // disable and destroy, and they do not show in the mask.
  EXPECT_EQ(gw::callbacks_of<Recorder>(),
            gw::Component::kPhysicsStep | gw::Component::kFrame | gw::Component::kAfterFrame | gw::Component::kUiDraw);
}

TEST(FrameOrder, CreationOnceWhenFirstActiveAndStartBeforeTheFirstFrame) {
  gw::Engine e;
  g_calls.clear();
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "P", "active": false, "children": [
      {"name": "C", "components": [{"type": "Recorder", "id": "c"}]}]}]})"));
  e.frame(gw::test::kFrame);
  EXPECT_TRUE(g_calls.empty()) << "an inactive parent keeps its children from being created";

  gw::SceneObject* p = e.find_path("/P");
  p->set_active(true);
  // Both calls come from set_active itself, with no frame in between, while the start waits for
  // the next frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c:create", "c:enable"}));
  p->set_active(false);
  p->set_active(true);
  g_calls.clear();
  e.frame(gw::test::kFrame);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "c:create"), 0);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "c:start"), 1);
  // Without a Tracer there is no "input" entry, so the start is the very first record.
  EXPECT_EQ(g_calls[0], "c:start");
}

TEST(FrameOrder, SceneLoadRequestedInAFrameHappensAtItsEnd) {
  gw::Engine e;
  e.set_assets_dir(gw::test::fixture_assets());
  e.set_build_list({{"One", "scenes/one.json"}, {"Two", "scenes/two.json"}});
  ASSERT_TRUE(e.load_scene_now("One"));
  EXPECT_EQ(e.scene_index(), 0);
  gw::SceneObject* keeper = &e.create_object("Keeper");
  e.keep_across_loads(*keeper);
  // Only a request, unlike load_scene_now: the old scene stays whole until the frame ends.
  e.load_scene("Two");
  EXPECT_EQ(e.scene_name(), "One");
  EXPECT_NE(e.find("OnlyInOne"), nullptr);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(e.scene_name(), "Two");
  EXPECT_EQ(e.scene_index(), 1);
  EXPECT_EQ(e.find("OnlyInOne"), nullptr);
  EXPECT_NE(e.find("OnlyInTwo"), nullptr);
  EXPECT_EQ(e.find("Keeper"), keeper) << "objects kept across loads survive";

  e.load_scene(0);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(e.scene_name(), "One");
  e.load_scene("Nowhere");  // not in the build list: a log line, nothing else
  // The build list has two entries, so only the indices 0 and 1 name a scene.
  e.load_scene(7);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(e.scene_name(), "One");
}
