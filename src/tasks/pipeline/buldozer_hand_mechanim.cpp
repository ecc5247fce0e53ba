/*
 * Hands control from the worker on foot to the bulldozer in a single touch, switching panels,
 * figures and cameras over in pairs before driving starts. objective() points at the hand only
 * until then, because the touch turns off both things it tests: the on-foot panel and the hand's
 * marker.
 */
#include "tasks/pipeline/buldozer_hand_mechanim.hpp"

#include "game_flow/preferences.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "tasks/task_names.hpp"

namespace {
// Children are found by index alone, so their order in the scene must match these two constants.
constexpr std::size_t kWorkerInHand = 0;
constexpr std::size_t kHandMarker = 1;
}  // namespace

void BuldozerHandMechanim::on_trigger_enter(gw::Collider& other) {
  if (!other.object().compare_tag(tags::kPlayer)) return;
  using gw::set_active;
  set_active(WorkerBtns, false);
  set_active(VehicleControl, true);
  // The object that touched the hand is itself switched off, and the figure shown next stands in
  // for it.
  other.object().set_active(false);  // the worker on foot
  if (gw::SceneObject* in_hand = object().child(kWorkerInHand)) in_hand->set_active(true);
  if (gw::SceneObject* marker = object().child(kHandMarker)) marker->set_active(false);
  set_active(WorkerCam, false);
  set_active(BuldozerCam, true);
  gw::VehicleController::drive(Buldozer.get(), true);
  const int level = Preferences::Instance().Level();
  if (level == 1) {
    set_active(Parking, true);
    set_active(PlayerSurvivalCollid, false);
  }
  if (level == 2) set_active(ParkingL2, true);
}

bool BuldozerHandMechanim::objective(Objective& out) const {
  const int level = Preferences::Instance().Level();
  if (level != 1 && level != 2) return false;
  // Tests the whole hierarchy, so a panel under an inactive parent also ends the hint.
  if (!WorkerBtns || !WorkerBtns->active_in_hierarchy()) return false;
  const gw::SceneObject* marker = object().child(kHandMarker);
  if (!marker || !marker->active_in_hierarchy()) return false;
  // Starts from a fresh Objective, so nothing the caller left in out survives beside the target.
  out = Objective{};
  out.target = &object();
  return true;
}

void BuldozerHandMechanim::check(gw::SceneCheck& out) const {
  out.need_child(*this, &object(), kWorkerInHand, "the worker standing in the hand");
  out.need_child(*this, &object(), kHandMarker, "the hand's marker");
  // The search covers children, so the controller may sit below the referenced object.
  if (Buldozer && !Buldozer->get_component_in_children<gw::VehicleController>(true))
    out.problem(*this, Buldozer->path() + " has no VehicleController");
}

GW_COMPONENT(BuldozerHandMechanim, [](gw::TypeBuilder<BuldozerHandMechanim>& t) {
  using B = BuldozerHandMechanim;
  t.field("WorkerCam", &B::WorkerCam);
  t.field("Buldozer", &B::Buldozer);
  t.field("BuldozerCam", &B::BuldozerCam);
  t.field("Parking", &B::Parking).optional();      // level 1 only
  t.field("ParkingL2", &B::ParkingL2).optional();  // level 2 only
  t.field("WorkerBtns", &B::WorkerBtns);
  t.field("VehicleControl", &B::VehicleControl);
  t.field("PlayerSurvivalCollid", &B::PlayerSurvivalCollid).optional();  // level 1 only
});
