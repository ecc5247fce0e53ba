#pragma once
// A small pipeline game scene for the task components: the game manager with its panels, the
// instruction pop-up and the fader on the canvas, a level manager over 10 level roots (so a
// finished level really raises the open level), plus whatever a test lays out.
//
// Contacts are delivered as the physics world delivers them: to the live components of both
// objects, each told the other's collider, and only between live colliders. An object may carry
// more than one collider (a parking place with a second volume for the worker); the first live
// one of each side is used.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "tasks/earthworks/career_task_fixture.hpp"

namespace gw::test {

class PipelineTask : public CareerTask {
protected:
  static constexpr const char* kPopup = "/Canvas/Popup";

  // Loads the scene and plays `level`: `in_level[i]` holds the JSON object entries placed under
  // the root of level i + 1, `roots` those placed beside the managers.
  void play_pipeline(int level, const std::vector<std::string>& in_level, const std::string& roots = "") {
    ASSERT_NO_FATAL_FAILURE(play_levels(level, 10, in_level, roots, R"(,
        {"name": "Popup", "components": [{"type": "RunTimeInst"}, {"type": "Image", "enabled": false}],
         "children": [{"name": "Text", "active": false, "components": [{"type": "Text"}]}]},
        {"name": "Fader", "components": [{"type": "Fader"}, {"type": "Animator"}]})"));
    popups_before_ = trace.of("popup").size();
  }

  void touch(SceneObject& a, SceneObject& b) {
    Collider* ca = live_collider(a);
    Collider* cb = live_collider(b);
    if (!ca || !cb) return;  // nothing touches while either side is off
    tell(a, *cb, *ca);
    tell(b, *ca, *cb);
  }
  void touch(const std::string& a, const std::string& b) { touch(obj(a), obj(b)); }

  void run(double seconds) { run_for(engine, seconds); }
  // Switches an object on as a script would, then lets one frame pass so that its components
  // start (contacts wait for that, as in the physics world).
  void switch_on(const std::string& path) {
    obj(path).set_active(true);
    engine.frame(kFrame);
  }

  // The pop-ups shown since the scene was played, as (text, seconds).
  std::vector<std::pair<std::string, int>> popups() const {
    std::vector<std::pair<std::string, int>> out;
    const auto shown = trace.of("popup");
    for (std::size_t i = popups_before_; i < shown.size(); ++i)
      out.emplace_back(shown[i]["text"].get<std::string>(), shown[i]["seconds"].get<int>());
    return out;
  }
  // The on/off switches of probed objects since the last call, in order.
  std::vector<std::string> take_switches() {
    std::vector<std::string> out;
    for (const std::string& line : take_log())
      if (line.rfind("on ", 0) == 0 || line.rfind("off ", 0) == 0) out.push_back(line);
    return out;
  }

  glm::vec3 local_position(const std::string& path) { return obj(path).transform().local_position(); }
  glm::vec3 local_euler(const std::string& path) { return obj(path).transform().local_euler(); }
  glm::vec3 local_scale(const std::string& path) { return obj(path).transform().local_scale(); }
  glm::vec3 world_position(const std::string& path) { return obj(path).transform().world_position(); }
  std::string parent_of(const std::string& path) {
    SceneObject* p = obj(path).parent();
    return p ? p->path() : "";
  }
  bool box_on(const std::string& path) { return component<BoxCollider>(path).enabled(); }
  bool drawn(const std::string& path) { return component<MeshRenderer>(path).enabled(); }
  bool drives(const std::string& path) { return component<VehicleController>(path).accept_input; }
  bool frozen(const std::string& path) { return component<Rigidbody>(path).freeze_all; }
  bool fired(const std::string& path, const char* trigger) {
    return component<Animator>(path).consume_trigger(trigger);
  }

private:
  std::size_t popups_before_ = 0;

  static Collider* live_collider(SceneObject& o) {
    if (!o.active_in_hierarchy()) return nullptr;
    for (Collider* c : o.get_components<Collider>())
      if (c->enabled()) return c;
    return nullptr;
  }
  static void tell(SceneObject& to, Collider& other, Collider& own) {
    const auto components = to.components();  // a contact may add or remove components
    for (const auto& c : components) {
      if (!own.is_active_and_enabled() || !other.is_active_and_enabled()) return;
      if (c->started() && c->is_active_and_enabled()) c->on_trigger_enter(other);
    }
  }
};

// Close enough for poses that went through a world matrix and back.
inline void expect_near(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace gw::test
