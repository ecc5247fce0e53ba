/*
 * Matches the bucket group, frame by frame, to the first input-accepting vehicle that has an
 * ExcavatorControl.
 */
#include "vehicles/arm_panel.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "vehicles/excavator_control.hpp"

void ArmPanel::on_frame() {
  if (!bucket) return;
  for (const gw::VehicleController* vc : gw::Engine::current().find_components<gw::VehicleController>()) {
    if (!vc->accept_input) continue;
    const auto* arm = vc->object().get_component<ExcavatorControl>();
    // A driven machine without an arm does not end the search.
    if (!arm) continue;
    // Compared first, so set_active is called only on a change.
    if (bucket->active_self() != arm->turns_hand()) bucket->set_active(arm->turns_hand());
    return;
  }
}

GW_COMPONENT(ArmPanel, [](gw::TypeBuilder<ArmPanel>& t) { t.field("bucket", &ArmPanel::bucket); });
