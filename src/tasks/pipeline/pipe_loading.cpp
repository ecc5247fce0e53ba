/*
 * Moves one pipe from the magnet to the loader and passes the turn on. isPicked links the two
 * contacts: it is set only after the pipe has been hung up, and the loader place is ignored
 * without it. Once set down, the last pipe starts the sequence that completes the level, while
 * another pipe enables the collider of next.
 */
#include "tasks/pipeline/pipe_loading.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr double kCompleteSeconds = 3.0;
}  // namespace

void PipeLoading::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kMagnet) && !isPicked) {
    if (!pipeline::hang_under_magnet(*this, touched)) return;
    isPicked = true;
  }
  if (touched.compare_tag(tags::kLoaderPlace) && isPicked) {
    gw::SceneObject* holder = touched.parent();
    // The pipe goes under the place's parent, not the place itself. Without a parent it stays
    // picked and on the magnet.
    if (!holder) return;
    isPicked = false;
    pipeline::set_down(*this, *holder, LPos, LRot);
    if (isLast) {
      pipeline::set_renderers(&touched, false);
      start_sequence(CompleteMyLevel());
    } else {
      pipeline::set_box_collider(next, true);
    }
  }
}

gw::Sequence PipeLoading::CompleteMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void PipeLoading::check(gw::SceneCheck& out) const { pipeline::check_chain_pipe(out, *this, isLast, next); }

bool PipeLoading::objective(Objective& out) const {
  return pipeline::offer_piece(object(), isPicked, tags::kLoaderPlace, out);
}

GW_COMPONENT(PipeLoading, [](gw::TypeBuilder<PipeLoading>& t) {
  t.field("LPos", &PipeLoading::LPos).hint("m, local to the loader");
  t.field("LRot", &PipeLoading::LRot).hint("degrees");
  t.field("next", &PipeLoading::next).optional();
  t.field("isLast", &PipeLoading::isLast);
  t.field("isPicked", &PipeLoading::isPicked).runtime();
});
