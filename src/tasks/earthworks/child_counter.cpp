/*
 * Watches the number of children of its object and runs the ending once when it reaches zero. The
 * count taken at start serves only the progress line; the ending depends on the live count alone.
 * isChildCheck joins the two: it stops the ending from starting again and keeps the objective
 * available whatever the roller's accept_input says.
 */
#include "tasks/earthworks/child_counter.hpp"

#include <algorithm>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/vehicle_controller.hpp"

namespace {
constexpr double kCutSceneSeconds = 4.0;  // game time before the pile parent is removed
}  // namespace

void ChildCounter::on_start() { start_piles_ = static_cast<int>(object().child_count()); }

bool ChildCounter::objective(Objective& out) const {
  const gw::VehicleController* roller =
      Roller ? Roller->get_component_in_children<gw::VehicleController>(true) : nullptr;
  if (!roller || !(roller->accept_input || isChildCheck)) return false;
  const int left = static_cast<int>(object().child_count());
  out.text = "Piles to roll " + std::to_string(left);
  // With 8 piles at the start and 5 left this gives 3 of 8; taking the larger number keeps done
  // from going negative.
  out.of = std::max(start_piles_, left);
  out.done = out.of - left;
  out.target = left > 0 ? object().child(0) : nullptr;
  return true;
}

// An object that has no children to begin with ends on its first frame.
void ChildCounter::on_frame() {
  if (object().child_count() != 0 || isChildCheck) return;
  isChildCheck = true;
  start_sequence(RollerDone());
}

gw::Sequence ChildCounter::RollerDone() {
  gw::set_active(AnimCam, true);
  gw::set_active(RollerCam, false);
  gw::VehicleController::drive(Roller.get(), false);
  co_await gw::wait_seconds(kCutSceneSeconds);
  engine().destroy(object());
}

void ChildCounter::check(gw::SceneCheck& out) const {
  if (Roller && !Roller->get_component_in_children<gw::VehicleController>(true))
    out.problem(*this, Roller->path() + " has no VehicleController");
}

GW_COMPONENT(ChildCounter, [](gw::TypeBuilder<ChildCounter>& t) {
  t.field("isChildCheck", &ChildCounter::isChildCheck).runtime();
  t.field("AnimCam", &ChildCounter::AnimCam);
  t.field("RollerCam", &ChildCounter::RollerCam);
  t.field("Roller", &ChildCounter::Roller);
});
