/*
 * Hands the player from one vehicle to another: the loader's contact parks and freezes it on the
 * place, and a delayed sequence then gives the driving, the camera, the hint and the controls to
 * the magnet picker.
 */
#include "tasks/pipeline/level4_parking.hpp"

#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr int kLoaderDepth = 2;  // parent levels from the tagged collider to the loader's root
constexpr double kTakeOverSeconds = 3.0;
const char* const kPickPipe = "Pick the pipe from loader using magnet and place it between buildings";
constexpr int kPickPipeSeconds = 6;
}  // namespace

void Level4Parking::on_trigger_enter(gw::Collider& other) {
  if (!other.object().compare_tag(tags::kLoader)) return;
  gw::SceneObject* loader = pipeline::vehicle_above(other.object(), kLoaderDepth);
  // Returning before take_arrival keeps the place armed: a tagged collider without a root two
  // levels up uses nothing up, and a later contact can still park the loader.
  if (!loader) return;
  pipeline::take_arrival(object(), *loader);
  pipeline::freeze(loader);
  // World pose, so the loader lands on the place even when the two have different parents.
  loader->transform().set_world_position(transform().world_position());
  loader->transform().set_world_rotation(transform().world_rotation());
  start_sequence(picker_takes_over());
}

gw::Sequence Level4Parking::picker_takes_over() {
  co_await gw::wait_seconds(kTakeOverSeconds);
  // Driving, camera and panel change with no wait between them, so the player does not get the
  // picker's controls ahead of its camera.
  gw::VehicleController::drive(Magnetpicker.get(), true);
  gw::set_active(LoaderCam, false);
  gw::set_active(MagnetPickerCam, true);
  pipeline::show_instruction(RuntimeInstr, kPickPipe, kPickPipeSeconds);
  gw::set_active(pickerCtrls, true);
}

void Level4Parking::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the place needs a BoxCollider");
  // Searches the children too, so the controller may sit below the object that the field names.
  if (Magnetpicker && !Magnetpicker->get_component_in_children<gw::VehicleController>(true))
    out.problem(*this, Magnetpicker->path() + " has no VehicleController");
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
}

bool Level4Parking::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(Level4Parking, [](gw::TypeBuilder<Level4Parking>& t) {
  t.field("LoaderCam", &Level4Parking::LoaderCam);
  t.field("Magnetpicker", &Level4Parking::Magnetpicker);
  t.field("MagnetPickerCam", &Level4Parking::MagnetPickerCam);
  t.field("RuntimeInstr", &Level4Parking::RuntimeInstr);
  t.field("pickerCtrls", &Level4Parking::pickerCtrls);
});
