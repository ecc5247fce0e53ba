#include "platform/physics/vehicle_controller.hpp"

#include "platform/core/type_info.hpp"

#include "platform/core/scene_object.hpp"

namespace gw {

void VehicleController::drive(SceneObject* vehicle, bool on) {
  if (!vehicle) return;
  if (auto* vc = vehicle->get_component_in_children<VehicleController>(true)) vc->accept_input = on;
}

GW_COMPONENT(VehicleController, [](TypeBuilder<VehicleController>& t) {
  t.field("accept_input", &VehicleController::accept_input);
  t.field("tracked", &VehicleController::tracked);
  t.field("max_speed", &VehicleController::max_speed).hint("m/s");
  t.field("max_steer", &VehicleController::max_steer).hint("degrees");
});

}  // namespace gw
