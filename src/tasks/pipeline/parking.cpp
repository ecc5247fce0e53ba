/*
 * Parks the excavator or the bulldozer and starts the step that follows. on_trigger_enter() tells
 * the machine by its tag, park() does the shared work, and the next step runs only if park() found
 * the machine's root. The excavator's step exchanges controls and cameras at once. The bulldozer's
 * step builds a list of shots for the current level, and play_shots() works through it one tween
 * at a time, each completion calling it again with the next index, until the work button comes on.
 */
#include "tasks/pipeline/parking.hpp"

#include <sstream>
#include <string>

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr int kExcavatorDepth = 3;  // parent levels from the tagged collider to the machine's root
constexpr int kBuldozerDepth = 2;
constexpr float kShotSeconds = 1.0f;  // each tween of the cut-scene

const glm::vec3 kPistonLevel1(0.0f, -0.82f, 0.0f);
const glm::vec3 kHandLevel1(18.7f, 0.0f, 0.0f);
constexpr float kPivotLevel2X = 307.9f;  // degrees; Y and Z keep their values
const glm::vec3 kPistonLevel2(0.0f, -0.39f, 0.0f);
const glm::vec3 kHandLevel2(34.7f, 0.0f, 0.0f);

const char* const kGoToHand = "Go near the buldozer hand and stand in it's hand";
constexpr int kGoToHandSeconds = 6;
}  // namespace

void Parking::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touching = other.object();
  // The tag is tested first because park() changes the scene; the hand-over then depends on its
  // success.
  if (touching.compare_tag(tags::kExcavator) && park(touching, kExcavatorDepth)) ExcavNextTask();
  if (touching.compare_tag(tags::kBuldozer) && park(touching, kBuldozerDepth)) BulNextTask();
}

// The common parking steps. False, with nothing changed, when the machine's root is not where
// the scene promises.
bool Parking::park(gw::SceneObject& touching, int levels) {
  gw::SceneObject* vehicle = pipeline::vehicle_above(touching, levels);
  if (!vehicle) return false;
  pipeline::take_arrival(object(), *vehicle);
  pipeline::freeze(vehicle);
  // Pos and Rot are relative to the vehicle's parent, not to this place, so moving the marker does
  // not move the parked pose.
  vehicle->transform().set_local_position(Pos);
  vehicle->transform().set_local_euler(Rot);
  return true;
}

void Parking::ExcavNextTask() {
  using gw::set_active;
  set_active(ExcavCam, false);
  set_active(ExcCtrl, false);
  set_active(VehicleCtrl, false);
  set_active(WorkerCtrl, true);
  set_active(WorkerCam, true);
  if (Preferences::Instance().Level() == 1) set_active(PlayerSurvivalCollid, true);
  set_active(Worker, true);
  set_active(WorkerIndicator, true);
  pipeline::show_instruction(RuntimeInstr, kGoToHand, kGoToHandSeconds);
}

void Parking::BulNextTask() {
  gw::set_active(BuldCam, false);
  gw::set_active(AnimCam, true);
  const int level = Preferences::Instance().Level();
  std::vector<Shot> shots;
  if (level == 1) {
    // List order is play order: the piston moves for 1 s, then the hand for 1 s, so the button
    // comes on after about 2 s.
    shots = {{piston, false, kPistonLevel1}, {hand, true, kHandLevel1}};
  } else if (level == 2) {
    // Y and Z stay 0 only when pivot is unset, and then play_shots() passes the pivot's shot over,
    // so the zeros are not used.
    glm::vec3 pivot_to(kPivotLevel2X, 0.0f, 0.0f);
    if (pivot) {
      const glm::vec3 now = pivot->transform().local_euler();
      std::ostringstream line;
      line << "XPos" << now.x;
      gw::log::write(line.str());
      pivot_to.y = now.y;
      pivot_to.z = now.z;
    }
    // Three shots of 1 s each, so the button comes on after about 3 s.
    shots = {{pivot, true, pivot_to}, {piston, false, kPistonLevel2}, {hand, true, kHandLevel2}};
  } else {
    return;  // other levels have no cut-scene here
  }
  play_shots(std::move(shots), 0);
}

// Each shot starts when the one before has completed; an unset target is passed over so the
// work button still comes on. The work button ends the cut-scene.
void Parking::play_shots(std::vector<Shot> shots, std::size_t next) {
  // Example for level 1 with piston unset: index 0 is passed over, index 1 starts the hand's tween
  // and returns. Its completion calls back with 2, the size of the list, so the loop is skipped
  // and the button comes on.
  for (; next < shots.size(); ++next) {
    // The target is looked up when its turn comes, so one destroyed during an earlier shot is
    // passed over like an unset one.
    gw::SceneObject* target = shots[next].target.get();
    if (!target) continue;
    // A copy is needed: the next line moves the list into the callback, and the shot is still read
    // after that.
    const Shot shot = shots[next];
    // The callback owns the rest of the list and moves it on to the next call, which is why it is
    // mutable and good for one run only.
    auto then = [this, shots = std::move(shots), next]() mutable { play_shots(std::move(shots), next + 1); };
    if (shot.rotation) tween_local_euler(*target, shot.to, kShotSeconds, std::move(then));
    else tween_local_position(*target, shot.to, kShotSeconds, std::move(then));
    // Leaves with one tween running; the callback takes up the remaining shots.
    return;
  }
  gw::set_active(WorkBtn, true);
}

void Parking::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the parking place needs a BoxCollider");
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
  // A place is the excavator's or the bulldozer's by the fields it sets; it then needs the rest
  // of its group (the level-only PlayerSurvivalCollid and pivot excepted).
  struct Need {
    const char* name;
    const gw::Ref<gw::SceneObject>* ref;
  };
  const Need excavator[] = {{"RuntimeInstr", &RuntimeInstr},
                            {"ExcCtrl", &ExcCtrl},
                            {"WorkerCtrl", &WorkerCtrl},
                            {"VehicleCtrl", &VehicleCtrl},
                            {"Worker", &Worker},
                            {"WorkerCam", &WorkerCam},
                            {"ExcavCam", &ExcavCam},
                            {"WorkerIndicator", &WorkerIndicator}};
  const Need buldozer[] = {
      {"piston", &piston}, {"hand", &hand}, {"AnimCam", &AnimCam}, {"BuldCam", &BuldCam}, {"WorkBtn", &WorkBtn}};
  // Returns whether the group is in use, meaning at least one of its fields is set. An unused
  // group reports nothing. With only hand set, the bulldozer's group reports the other four fields
  // and returns true.
  auto group = [&](const auto& needs, const char* whose) {
    bool any = false;
    for (const Need& n : needs) any = any || static_cast<bool>(*n.ref);
    if (!any) return false;
    for (const Need& n : needs)
      if (!*n.ref) out.problem(*this, std::string(n.name) + " is not set (" + whose + " parking place)");
    return true;
  };
  // Both groups are checked before the test below; inside its && the second would go unchecked
  // whenever the first is in use.
  const bool is_excavators = group(excavator, "the excavator's");
  const bool is_buldozers = group(buldozer, "the bulldozer's");
  if (!is_excavators && !is_buldozers) out.problem(*this, "neither the excavator's nor the bulldozer's fields are set");
}

bool Parking::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(Parking, [](gw::TypeBuilder<Parking>& t) {
  // The object references are optional because each kind of place sets only its own group; check()
  // reports gaps within a group.
  t.field("RuntimeInstr", &Parking::RuntimeInstr).optional();
  t.field("Pos", &Parking::Pos).hint("m, local");
  t.field("Rot", &Parking::Rot).hint("degrees, local");
  t.field("ExcCtrl", &Parking::ExcCtrl).optional();
  t.field("WorkerCtrl", &Parking::WorkerCtrl).optional();
  t.field("VehicleCtrl", &Parking::VehicleCtrl).optional();
  t.field("PlayerSurvivalCollid", &Parking::PlayerSurvivalCollid).optional();
  t.field("Worker", &Parking::Worker).optional();
  t.field("WorkerCam", &Parking::WorkerCam).optional();
  t.field("ExcavCam", &Parking::ExcavCam).optional();
  t.field("WorkerIndicator", &Parking::WorkerIndicator).optional();
  t.field("pivot", &Parking::pivot).optional();
  t.field("piston", &Parking::piston).optional();
  t.field("hand", &Parking::hand).optional();
  t.field("AnimCam", &Parking::AnimCam).optional();
  t.field("BuldCam", &Parking::BuldCam).optional();
  t.field("WorkBtn", &Parking::WorkBtn).optional();
  t.method("ExcavNextTask", &Parking::ExcavNextTask);
  t.method("BulNextTask", &Parking::BulNextTask);
});
