/*
 * Sorts the stored level into one of four bands of five levels and sets the scene up for that
 * band's machine. Each branch first settles which machines are active, then points the minimap,
 * shows the arm panel, hands over the driving and turns the camera on. The branches spell out
 * their whole state, so a further machine has to be added to all four.
 */
#include "tasks/earthworks/levelstrt.hpp"

#include "game_flow/preferences.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"

void levelstrt::on_start() {
  const int level = Preferences::Instance().Level();
  // Outside 1 to 20 the scene stays as built.
  if (level < 1 || level > 20) return;
  using gw::set_active;
  auto drive = [](const gw::Ref<gw::SceneObject>& v, bool on) { gw::VehicleController::drive(v.get(), on); };
  // The bands depend on the order of the tests: level 10 fails this one and passes the next, while
  // level 11 falls through to the planner.
  if (level <= 5) {
    set_active(driler, false);
    set_active(planner, false);
    set_active(jaws, false);
    set_active(Excavator, true);
    Map(Excavator.get());
    set_active(ExcCtrl, true);
    drive(Excavator, true);
    set_active(ExcavatorCam, true);
  } else if (level <= 10) {
    set_active(driler, false);
    set_active(planner, false);
    set_active(jaws, true);
    set_active(Excavator, false);
    Map(jaws.get());
    set_active(ExcCtrl, true);
    // Driving is set apart from being active, so the machine of the earlier band is released as
    // well as hidden; the later branches do this for two and three machines.
    drive(Excavator, false);
    drive(jaws, true);
    set_active(jawsCam, true);
  } else if (level <= 15) {
    set_active(driler, false);
    set_active(planner, true);
    set_active(jaws, false);
    set_active(Excavator, false);
    Map(planner.get());
    set_active(ExcCtrl, true);
    drive(Excavator, false);
    drive(jaws, false);
    drive(planner, true);
    set_active(plannerCam, true);
  } else {
    set_active(driler, true);
    set_active(planner, false);
    set_active(jaws, false);
    set_active(Excavator, false);
    Map(driler.get());
    set_active(ExcCtrl, true);
    drive(Excavator, false);
    drive(jaws, false);
    drive(planner, false);
    drive(driler, true);
    set_active(drillerCam, true);
  }
}

void levelstrt::Map(gw::SceneObject* target) { gw::Minimap::point(map.get(), target); }

void levelstrt::check(gw::SceneCheck& out) const {
  if (map && !map->get_component<gw::Minimap>()) out.problem(*this, "map has no Minimap");
  // Covers exactly the machines that on_start may hand to the player; unset ones are passed over.
  for (const auto* v : {&Excavator, &jaws, &planner, &driler})
    if (*v && !(*v)->get_component_in_children<gw::VehicleController>(true))
      out.problem(*this, (*v)->path() + " has no VehicleController");
}

GW_COMPONENT(levelstrt, [](gw::TypeBuilder<levelstrt>& t) {
  t.field("map", &levelstrt::map);
  t.field("Excavator", &levelstrt::Excavator);
  t.field("jaws", &levelstrt::jaws);
  t.field("planner", &levelstrt::planner);
  t.field("driler", &levelstrt::driler);
  t.field("ExcavatorCam", &levelstrt::ExcavatorCam);
  t.field("jawsCam", &levelstrt::jawsCam);
  t.field("plannerCam", &levelstrt::plannerCam);
  t.field("drillerCam", &levelstrt::drillerCam);
  t.field("VehicleCtrl", &levelstrt::VehicleCtrl);
  t.field("ExcCtrl", &levelstrt::ExcCtrl);
});
