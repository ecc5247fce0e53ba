/*
 * Moves one pipe from the magnet into a place in the trench and passes the turn on. isPicked is
 * set once the pipe hangs and cleared when it is set down, so a place is ignored unless the pipe
 * is being carried. The last pipe starts the sequence that completes the level; another enables
 * the next pipe and its indicator.
 */
#include "tasks/pipeline/pipe_unloading.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr double kCompleteSeconds = 5.0;
}  // namespace

void PipeUnloading::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kMagnet) && !isPicked) {
    if (!pipeline::hang_under_magnet(*this, touched)) return;
    isPicked = true;
  }
  if (touched.compare_tag(tags::kLoaderPlace) && isPicked) {
    isPicked = false;
    pipeline::set_renderers(&touched, false);
    // With its collider off, the place does not take the next pipe as well.
    pipeline::set_box_collider(&touched, false);
    pipeline::set_down(*this, touched, LPos, LRot);
    // Set after the pipe has its new parent, because a local scale counts relative to the parent.
    transform().set_local_scale(glm::vec3(1.0f));
    if (isLast) {
      start_sequence(CompleteMyLevel());
    } else {
      pipeline::set_box_collider(next, true);
      gw::set_active(NextIndicator, true);
    }
  }
}

gw::Sequence PipeUnloading::CompleteMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void PipeUnloading::check(gw::SceneCheck& out) const {
  pipeline::check_chain_pipe(out, *this, isLast, next);
  // The last pipe has no successor to point at, so it may leave NextIndicator unset.
  if (!isLast && !NextIndicator) out.problem(*this, "NextIndicator is not set and the pipe is not the last");
}

bool PipeUnloading::objective(Objective& out) const {
  return pipeline::offer_piece(object(), isPicked, tags::kLoaderPlace, out);
}

GW_COMPONENT(PipeUnloading, [](gw::TypeBuilder<PipeUnloading>& t) {
  t.field("LPos", &PipeUnloading::LPos).hint("m, local to the place");
  t.field("LRot", &PipeUnloading::LRot).hint("degrees");
  t.field("next", &PipeUnloading::next).optional();
  t.field("NextIndicator", &PipeUnloading::NextIndicator).optional();
  t.field("isPicked", &PipeUnloading::isPicked).runtime();
  t.field("isLast", &PipeUnloading::isLast);
});
