/*
 * Moves the pipe between parents on two contacts: to the magnet's parent at pick-up, then to the
 * place's parent at the end. Each contact starts a position and a rotation tween of 1 s together,
 * and the end of the rotation tween carries on, with the detector or with the timed completion.
 */
#include "tasks/pipeline/loader_pipe.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr float kTweenSeconds = 1.0f;
constexpr double kCompleteSeconds = 3.0;
}  // namespace

void LoaderPipe::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kMagnet)) {
    gw::SceneObject* holder = touched.parent();
    if (!holder) return;
    pipeline::attach(object(), *holder);
    tween_local_position(object(), MPos, kTweenSeconds);
    tween_local_euler(object(), MRot, kTweenSeconds, [this] { gw::set_active(Detector, true); });
  }
  if (touched.compare_tag(tags::kPipePlace)) {
    gw::SceneObject* holder = touched.parent();
    // Tested before this branch changes anything, so a place without a parent leaves cameras,
    // colliders and pipe as they were.
    if (!holder) return;
    gw::set_active(PickerCam, false);
    gw::set_active(AnimCam, true);
    pipeline::set_box_collider(&object(), false);
    pipeline::set_renderers(&touched, false);
    pipeline::set_box_collider(&touched, false);
    // The pipe becomes a sibling of the place, so the place's local pose serves as its target
    // unchanged: a place at local (4, 0, 2) brings the pipe to (4, 0, 2) under the same parent.
    pipeline::attach(object(), *holder);
    // The place's pose now: moving the place later leaves the pipe where it is.
    const glm::vec3 to_position = touched.transform().local_position();
    const glm::vec3 to_euler = touched.transform().local_euler();
    tween_local_position(object(), to_position, kTweenSeconds);
    tween_local_euler(object(), to_euler, kTweenSeconds, [this] { start_sequence(CompleteMyLevel()); });
  }
}

gw::Sequence LoaderPipe::CompleteMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void LoaderPipe::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the pipe needs a BoxCollider");
}

GW_COMPONENT(LoaderPipe, [](gw::TypeBuilder<LoaderPipe>& t) {
  t.field("MPos", &LoaderPipe::MPos).hint("m, local to the magnet's parent");
  t.field("MRot", &LoaderPipe::MRot).hint("degrees");
  t.field("Detector", &LoaderPipe::Detector);
  t.field("PickerCam", &LoaderPipe::PickerCam);
  t.field("AnimCam", &LoaderPipe::AnimCam);
});
