/*
 * Reacts to two kinds of trigger contact, told apart by tag, by giving the pipe a new parent and
 * tweening it in that parent's space. The player contact ends by activating PlaceDetector, the
 * place contact by switching Water off and starting the timed level end. Both endings hang on the
 * rotation tween, which lasts as long as the position tween started just before it.
 */
#include "tasks/pipeline/van_pipe.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr float kTweenSeconds = 1.0f;
constexpr double kCompleteSeconds = 3.0;

// The worker's animator: on the touching object or above it (a collider on a child of the
// figure), else below it.
gw::Animator* animator_of(gw::SceneObject& worker) {
  if (auto* a = worker.get_component_in_parent<gw::Animator>()) return a;
  return worker.get_component_in_children<gw::Animator>(true);
}
}  // namespace

void VanPipe::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kPlayer)) {
    if (!Hand) return;
    pipeline::attach(object(), *Hand);
    if (auto* a = animator_of(touched)) a->set_bool("hold", true);
    tween_local_position(object(), HandPos, kTweenSeconds);
    tween_local_euler(object(), HandRot, kTweenSeconds, [this] { gw::set_active(PlaceDetector, true); });
  }
  if (touched.compare_tag(tags::kPipePlace)) {
    gw::SceneObject* holder = touched.parent();
    // Leaves before anything changes, so the pipe keeps its parent and its trigger.
    if (!holder) return;
    // Off before the move, so that this box causes no further contacts while the pipe is being
    // laid.
    pipeline::set_box_collider(&object(), false);
    pipeline::attach(object(), *holder);
    // The pipe hangs on the place's parent, not on the place, so it stays active when the place
    // goes off.
    touched.set_active(false);
    tween_local_position(object(), PPos, kTweenSeconds);
    tween_local_euler(object(), PRot, kTweenSeconds, [this] {
      gw::set_active(Water, false);
      start_sequence(CompletMyLevel());
    });
  }
}

gw::Sequence VanPipe::CompletMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void VanPipe::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the pipe needs a BoxCollider");
}

GW_COMPONENT(VanPipe, [](gw::TypeBuilder<VanPipe>& t) {
  t.field("HandPos", &VanPipe::HandPos).hint("m, local to the hand");
  t.field("HandRot", &VanPipe::HandRot).hint("degrees");
  t.field("PPos", &VanPipe::PPos).hint("m, local to the place's parent");
  t.field("PRot", &VanPipe::PRot).hint("degrees");
  t.field("Hand", &VanPipe::Hand);
  t.field("PlaceDetector", &VanPipe::PlaceDetector);
  t.field("Water", &VanPipe::Water);
});
