/*
 * Reacts to the two contacts that move the hydrant: the magnet hangs it under the magnet's parent,
 * the place takes it as its own child. Both paths reparent first and then tween the local pose,
 * and the end of the rotation tween triggers the next step: the destination marker after a
 * pick-up, the timed level completion after placing.
 */
#include "tasks/pipeline/hydrant_pick.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr float kCarrySeconds = 0.5f;
constexpr float kPlaceSeconds = 1.0f;
constexpr double kCompleteSeconds = 5.0;
}  // namespace

void HydrantPick::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kMagnet)) {
    gw::SceneObject* holder = touched.parent();
    if (!holder) return;
    if (!marker_removed_) {
      marker_removed_ = true;
      if (gw::SceneObject* marker = object().child(0)) engine().destroy(*marker);
    }
    // Attached before the tweens because HPos and HRot are measured from the holder; under the old
    // parent the same numbers would lead to another spot.
    pipeline::attach(object(), *holder);
    tween_local_position(object(), HPos, kCarrySeconds);
    tween_local_euler(object(), HRot, kCarrySeconds, [this] { gw::set_active(Indicator, true); });
  }
  if (touched.compare_tag(tags::kPipePlace)) {
    pipeline::set_renderers(&touched, false);
    // Both box colliders go off before the 1 s move, so no further box contact between the two can
    // start a second completion meanwhile.
    pipeline::set_box_collider(&object(), false);
    pipeline::set_box_collider(&touched, false);
    pipeline::attach(object(), touched);
    tween_local_position(object(), glm::vec3(0.0f), kPlaceSeconds);
    tween_local_euler(object(), glm::vec3(0.0f), kPlaceSeconds, [this] { start_sequence(CompleteMyLevel()); });
  }
}

gw::Sequence HydrantPick::CompleteMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void HydrantPick::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the hydrant needs a BoxCollider");
  out.need_child(*this, &object(), 0, "the marker removed at pick-up");
}

bool HydrantPick::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(HydrantPick, [](gw::TypeBuilder<HydrantPick>& t) {
  t.field("HPos", &HydrantPick::HPos).hint("m, local to the magnet's parent");
  t.field("HRot", &HydrantPick::HRot).hint("degrees");
  t.field("Indicator", &HydrantPick::Indicator);
});
