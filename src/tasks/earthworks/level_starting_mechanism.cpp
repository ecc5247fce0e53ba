#include "tasks/earthworks/level_starting_mechanism.hpp"

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"

namespace {
void drive_on(const gw::Ref<gw::SceneObject>& v) { gw::VehicleController::drive(v.get(), true); }

void place(const gw::Ref<gw::SceneObject>& o, glm::vec3 position, glm::vec3 rotation) {
  if (!o) return;
  o->transform().set_local_position(position);
  o->transform().set_local_euler(rotation);
}
}  // namespace

void LevelStartingMechanism::on_start() {
  const int level = Preferences::Instance().Level();
  using gw::set_active;
  switch (level) {
    case 1:
      Map(Excavator.get());
      set_active(ExcCtrl, true);
      set_active(VehicleCtrl, true);
      drive_on(Excavator);
      set_active(ExcavatorCam, true);
      place(Buldozer, {146.6385f, -2.205663f, 129.071f}, {-0.001f, 1.83f, 0.0f});
      instruction("Drive the excavator to the site and dig the defected place", 8);
      break;
    case 2:
      Map(MobileMagnetCrane.get());
      set_active(VehicleCtrl, true);
      set_active(ExcCtrl, true);
      place(Lev2Pipe, {-23.58f, 2.66f, 0.65f}, {0.0f, 43.36f, 0.0f});
      drive_on(MobileMagnetCrane);
      set_active(MobileMagnetCraneCam, true);
      place(Buldozer, {122.546f, -2.206f, 69.748f}, {0.0f, 0.0f, 0.0f});
      set_active(Lev2Indicator, true);
      if (Lev2Pipe)
        if (auto* box = Lev2Pipe->get_component<gw::BoxCollider>()) box->set_enabled(true);
      instruction("Drive the magnet excavator to the site", 4);
      break;
    case 3:
      Map(Van.get());
      set_active(VehicleCtrl, true);
      set_active(VanCam, true);
      drive_on(Van);
      instruction("Drive the Van to the colonial house", 4);
      break;
    case 4:
      Map(Loader.get());
      set_active(VehicleCtrl, true);
      set_active(LoaderCam, true);
      drive_on(Loader);
      set_active(Lev4Pipe, true);
      place(MagnetPicker, {110.0259f, -2.159f, 60.759f}, {0.0f, -90.0f, 0.0f});
      instruction("Drive the Loader to the colonial house", 4);
      break;
    case 5:
      Map(MagnetPicker.get());
      set_active(VehicleCtrl, true);
      set_active(PickerCtrl, true);
      drive_on(MagnetPicker);
      set_active(MagnetPickerCam, true);
      instruction("Pick the hydrant and drive to the place", 6);
      break;
    case 6:
      Map(Excavator.get());
      set_active(ExcCtrl, true);
      set_active(VehicleCtrl, true);
      drive_on(Excavator);
      set_active(ExcavatorCam, true);
      break;
    case 7:
      Map(MobileMagnetCrane.get());
      set_active(VehicleCtrl, true);
      set_active(ExcCtrl, true);
      drive_on(MobileMagnetCrane);
      set_active(MobileMagnetCraneCam, true);
      set_active(Lev7Indicator, true);
      break;
    case 8:
      Map(Loader.get());
      set_active(VehicleCtrl, true);
      set_active(LoaderCam, true);
      drive_on(Loader);
      set_active(Lev8Pipes, true);
      break;
    case 9:
      Map(MobileMagnetCrane.get());
      set_active(VehicleCtrl, true);
      set_active(ExcCtrl, true);
      drive_on(MobileMagnetCrane);
      set_active(MobileMagnetCraneCam, true);
      break;
    case 10:
      Map(Mixture.get());
      set_active(VehicleCtrl, true);
      drive_on(Mixture);
      set_active(MixtureCam, true);
      break;
    default:
      break;  // not a level of this campaign: the scene stays as built
  }
}

void LevelStartingMechanism::Map(gw::SceneObject* target) { gw::Minimap::point(map.get(), target); }

void LevelStartingMechanism::instruction(const char* text, int seconds) {
  if (!RuntimeInstruct) return;
  if (auto* popup = RuntimeInstruct->get_component<RunTimeInst>()) popup->ShowInst(text, seconds);
}

void LevelStartingMechanism::check(gw::SceneCheck& out) const {
  if (map && !map->get_component<gw::Minimap>()) out.problem(*this, "map has no Minimap");
  if (RuntimeInstruct && !RuntimeInstruct->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstruct has no RunTimeInst");
  if (Lev2Pipe && !Lev2Pipe->get_component<gw::BoxCollider>()) out.problem(*this, "Lev2Pipe has no BoxCollider");
  for (const auto* v : {&Excavator, &Buldozer, &MobileMagnetCrane, &MagnetPicker, &Van, &Loader, &Mixture})
    if (*v && !(*v)->get_component_in_children<gw::VehicleController>(true))
      out.problem(*this, (*v)->path() + " has no VehicleController");
}

GW_COMPONENT(LevelStartingMechanism, [](gw::TypeBuilder<LevelStartingMechanism>& t) {
  using L = LevelStartingMechanism;
  t.field("map", &L::map);
  t.field("Excavator", &L::Excavator);
  t.field("Buldozer", &L::Buldozer);
  t.field("MobileMagnetCrane", &L::MobileMagnetCrane);
  t.field("MagnetPicker", &L::MagnetPicker);
  t.field("Van", &L::Van);
  t.field("Loader", &L::Loader);
  t.field("Mixture", &L::Mixture);
  t.field("ExcavatorCam", &L::ExcavatorCam);
  t.field("BuldozerCam", &L::BuldozerCam);
  t.field("MobileMagnetCraneCam", &L::MobileMagnetCraneCam);
  t.field("MagnetPickerCam", &L::MagnetPickerCam);
  t.field("VanCam", &L::VanCam);
  t.field("LoaderCam", &L::LoaderCam);
  t.field("MixtureCam", &L::MixtureCam);
  t.field("Lev2Indicator", &L::Lev2Indicator);
  t.field("Lev2Pipe", &L::Lev2Pipe);
  t.field("Lev4Pipe", &L::Lev4Pipe);
  t.field("Lev7Indicator", &L::Lev7Indicator);
  t.field("Lev8Pipes", &L::Lev8Pipes);
  t.field("RuntimeInstruct", &L::RuntimeInstruct);
  t.field("VehicleCtrl", &L::VehicleCtrl);
  t.field("ExcCtrl", &L::ExcCtrl);
  t.field("PickerCtrl", &L::PickerCtrl);
});
