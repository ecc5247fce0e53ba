/*
 * Shared steps for the digging tools: the dust is a pair of calls linked by a delayed operation
 * name, and the level's end is handed to the pipeline's timed completion.
 */
#include "tasks/earthworks/dig_effects.hpp"
#include "tasks/task_names.hpp"

#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"

namespace dig {

void play_dust(gw::Component& tool) {
  if (gw::SceneObject* dust = tool.object().child(kDustChild)) dust->set_active(true);
  // Scheduled even without a dust child; stop_dust then does nothing.
  tool.invoke(ops::kStopDust, kDustSeconds);
}

void stop_dust(gw::Component& tool) {
  if (gw::SceneObject* dust = tool.object().child(kDustChild)) dust->set_active(false);
}

gw::Sequence finish_level(gw::Engine& engine) { return pipeline::complete_level_after(engine, kFinishSeconds); }

}  // namespace dig
