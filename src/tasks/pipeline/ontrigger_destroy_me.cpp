/*
 * Answers the excavator's first contact in level 2 by showing the pipe instruction and destroying
 * its own object.
 */
#include "tasks/pipeline/ontrigger_destroy_me.hpp"

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
const char* const kPickPipe = "Pick the Pipe and place it on it's place";
constexpr int kPickPipeSeconds = 4;
}  // namespace

void OntriggerDestroyMe::on_trigger_enter(gw::Collider& other) {
  if (used_) return;
  // This test comes before used_ is set, so a contact in another level or with another tag does
  // not use the trigger up.
  if (Preferences::Instance().Level() != 2 || !other.object().compare_tag(tags::kExcavator)) return;
  used_ = true;
  pipeline::show_instruction(RuntimeInstr, kPickPipe, kPickPipeSeconds);
  engine().destroy(object());
}

void OntriggerDestroyMe::check(gw::SceneCheck& out) const {
  // Only a set object that lacks the pop-up component is reported here; an unset one passes this
  // test.
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
}

bool OntriggerDestroyMe::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(OntriggerDestroyMe, [](gw::TypeBuilder<OntriggerDestroyMe>& t) {
  t.field("RuntimeInstr", &OntriggerDestroyMe::RuntimeInstr);
});
