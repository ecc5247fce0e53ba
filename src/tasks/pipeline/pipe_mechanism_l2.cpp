/*
 * Handles the pipe's two contacts, each of which attaches it to a new parent and then tweens it to
 * a fixed local pose. The magnet contact ends there. The place contact also prepares the parking
 * step, and the end of its rotation tween hides the highlight and shows the instruction.
 */
#include "tasks/pipeline/pipe_mechanism_l2.hpp"

#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
const glm::vec3 kWorkerAtPipe(118.58f, -2.52736f, 75.412f);  // m, the worker's local position
constexpr float kCarrySeconds = 1.0f;
constexpr float kScaleSeconds = 0.1f;
constexpr float kLaySeconds = 1.0f;
const char* const kPark = "Park the excavator on highlighted place";
constexpr int kParkSeconds = 5;
}  // namespace

void PipeMechanismL2::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kMagnet)) {
    // This is the magnet's collider; the pipe keeps its own, which it needs to touch the place.
    pipeline::set_box_collider(&touched, false);
    pipeline::attach(object(), touched);
    // Attached first, because Mpos and MRot are local to the magnet.
    tween_local_position(object(), Mpos, kCarrySeconds);
    tween_local_euler(object(), MRot, kCarrySeconds);
  }
  if (touched.compare_tag(tags::kPipePlace)) {
    // Both parent levels are tested before any change, so a place without them leaves the pipe as
    // it was.
    gw::SceneObject* ground = touched.parent() ? touched.parent()->parent() : nullptr;
    if (!ground) return;
    if (Worker) Worker->transform().set_local_position(kWorkerAtPipe);
    gw::set_active(ExcParking, true);
    pipeline::set_box_collider(&touched, false);
    pipeline::set_renderers(&touched, false);
    pipeline::attach(object(), *ground);
    // The scale reaches 1 within 0.1 s, well before the 1 s move and turn are over.
    tween_local_scale(object(), glm::vec3(1.0f), kScaleSeconds);
    tween_local_position(object(), PPos, kLaySeconds);
    // The callback runs about 1 s later, so it keeps a reference it can test instead of a plain
    // pointer to an object that may be gone.
    const gw::Ref<gw::SceneObject> place(&touched);
    tween_local_euler(object(), PRot, kLaySeconds, [this, place] {
      if (place)
        if (gw::SceneObject* highlight = place->child(0)) highlight->set_active(false);
      pipeline::show_instruction(RuntimeInstr, kPark, kParkSeconds);
    });
  }
}

void PipeMechanismL2::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the pipe needs a BoxCollider");
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
}

GW_COMPONENT(PipeMechanismL2, [](gw::TypeBuilder<PipeMechanismL2>& t) {
  using P = PipeMechanismL2;
  t.field("Mpos", &P::Mpos).hint("m, local to the magnet");
  t.field("MRot", &P::MRot).hint("degrees");
  t.field("PPos", &P::PPos).hint("m, local to the place's grandparent");
  t.field("PRot", &P::PRot).hint("degrees");
  t.field("Worker", &P::Worker);
  t.field("ExcParking", &P::ExcParking);
  t.field("RuntimeInstr", &P::RuntimeInstr);
});
