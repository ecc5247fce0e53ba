// Reaching the render and physics parts of an object by their registered names.
#include "tasks/earthworks/named_parts.hpp"

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"

namespace {

// Checks that an object's parts can be switched off or operated through their registered names,
// using two small probe components. The registrations let scene JSON create the probes; each test
// then loads a tiny scene into its own engine, calls NamedParts and reads the result back from the
// components.
class ProbeMeshRenderer : public gw::Component {};
class ProbeBody : public gw::Component {
public:
  // Counts calls, so a test can tell one freeze from none or two.
  int frozen = 0;
  void FreezeAll() { ++frozen; }
};

}  // namespace

GW_COMPONENT_NO_FIELDS(ProbeMeshRenderer);
// FreezeAll is the one method registered, which makes "Release" below an operation the type lacks.
GW_COMPONENT(ProbeBody, [](gw::TypeBuilder<ProbeBody>& t) { t.method("FreezeAll", &ProbeBody::FreezeAll); });

TEST(NamedParts, RenderersGoOffAndColliderStay) {
  gw::Engine engine;
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "Place", "components": [
    {"type": "ProbeMeshRenderer"}, {"type": "BoxCollider", "is_trigger": true}, {"type": "ProbeMeshRenderer"}],
    "children": [{"name": "Heap", "components": [{"type": "ProbeMeshRenderer"}]}]}]})"));
  gw::SceneObject& place = *engine.find_path("/Place");
  // The count covers the object's own two renderers; including the one on Heap would give 3.
  EXPECT_EQ(NamedParts::switch_off_renderers(place), 2);
  for (auto* r : place.get_components<ProbeMeshRenderer>()) EXPECT_FALSE(r->enabled());
  EXPECT_TRUE(place.get_component<gw::BoxCollider>()->enabled()) << "the trigger stays";
  EXPECT_TRUE(engine.find_path("/Place/Heap")->get_component<ProbeMeshRenderer>()->enabled()) << "children are drawn on";
}

TEST(NamedParts, OperationsRunOnlyWhereTheTypeAndTheOperationExist) {
  gw::Engine engine;
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
    {"name": "Body", "components": [{"type": "ProbeBody"}]}, {"name": "Bare"}]})"));
  gw::SceneObject& body = *engine.find_path("/Body");
  EXPECT_TRUE(NamedParts::call_operation(body, "ProbeBody", "FreezeAll"));
  EXPECT_EQ(body.get_component<ProbeBody>()->frozen, 1);
  // Here the type is present but the operation is not; on Bare the type itself is absent. Both
  // report false.
  EXPECT_FALSE(NamedParts::call_operation(body, "ProbeBody", "Release"));
  EXPECT_FALSE(NamedParts::call_operation(*engine.find_path("/Bare"), "ProbeBody", "FreezeAll"));
  // A null object and one without a body must both be accepted quietly.
  NamedParts::freeze_rigid_body(nullptr);
  NamedParts::freeze_rigid_body(engine.find_path("/Bare"));
  EXPECT_EQ(body.get_component<ProbeBody>()->frozen, 1);
}
