/*
 * Looks the stored level up in a table of starts and applies that one row to the scene in
 * on_start. The rows hold pointers to members, not objects, so one constant table describes the
 * set-up and each entry is resolved against this component's own references. A row's position in
 * the table is its level. Optional entries left null or empty skip their step, and check reports
 * wired objects that lack a component the start relies on.
 */
#include "tasks/earthworks/level_starting_mechanism.hpp"

#include <vector>

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"

namespace {
void drive_on(const gw::Ref<gw::SceneObject>& v) { gw::VehicleController::drive(v.get(), true); }

// An unset prop is skipped, so the rest of the set-up still runs. Both values are local: putting
// the prop under another parent in the scene changes where it ends up.
void place(const gw::Ref<gw::SceneObject>& o, glm::vec3 position, glm::vec3 rotation) {
  if (!o) return;
  o->transform().set_local_position(position);
  o->transform().set_local_euler(rotation);
}
}  // namespace

namespace {
using L = LevelStartingMechanism;
using ObjectField = gw::Ref<gw::SceneObject> L::*;

struct Placement {
  ObjectField object;
  glm::vec3 position;
  glm::vec3 rotation;
};

// How each level of the campaign begins: the machine the player drives (shown on the map), its
// camera, its arm panel if it has one, what else is switched on or put in place, and the
// instruction shown at the start.
struct LevelStart {
  // Machine and camera are used without a null test in on_start, so each row must name both; a
  // null member pointer here must not be dereferenced.
  ObjectField machine;
  ObjectField camera;
  ObjectField arm_panel;  // null: driving only
  std::vector<ObjectField> switched_on;
  std::vector<Placement> placed;
  // Rows that stop after their placements take these defaults, as levels 6 to 10 do; levels 1 to 5
  // give a text and its seconds.
  const char* instruction = nullptr;  // none: no instruction
  int instruction_seconds = 0;
};

// Built on the first call and kept from then on, so the returned reference stays valid. Inserting
// a row in the middle shifts every later level by one; appending a row widens the range on_start
// accepts, because that is taken from the table's size.
const std::vector<LevelStart>& level_starts() {
  static const std::vector<LevelStart> table = {
      {&L::Excavator,
       &L::ExcavatorCam,
       &L::ExcCtrl,
       {},
       {{&L::Buldozer, {146.6385f, -2.205663f, 129.071f}, {-0.001f, 1.83f, 0.0f}}},
       "Drive the excavator to the site and dig the defected place",
       8},
      {&L::MobileMagnetCrane,
       &L::MobileMagnetCraneCam,
       &L::ExcCtrl,
       {&L::Lev2Indicator},
       {{&L::Lev2Pipe, {-23.58f, 2.66f, 0.65f}, {0.0f, 43.36f, 0.0f}},
        {&L::Buldozer, {122.546f, -2.206f, 69.748f}, {0.0f, 0.0f, 0.0f}}},
       "Drive the magnet excavator to the site",
       4},
      {&L::Van, &L::VanCam, nullptr, {}, {}, "Drive the Van to the colonial house", 4},
      {&L::Loader,
       &L::LoaderCam,
       nullptr,
       {&L::Lev4Pipe},
       {{&L::MagnetPicker, {110.0259f, -2.159f, 60.759f}, {0.0f, -90.0f, 0.0f}}},
       "Drive the Loader to the colonial house",
       4},
      {&L::MagnetPicker, &L::MagnetPickerCam, &L::PickerCtrl, {}, {}, "Pick the hydrant and drive to the place", 6},
      {&L::Excavator, &L::ExcavatorCam, &L::ExcCtrl, {}, {}},
      {&L::MobileMagnetCrane, &L::MobileMagnetCraneCam, &L::ExcCtrl, {&L::Lev7Indicator}, {}},
      {&L::Loader, &L::LoaderCam, nullptr, {&L::Lev8Pipes}, {}},
      {&L::MobileMagnetCrane, &L::MobileMagnetCraneCam, &L::ExcCtrl, {}, {}},
      {&L::Mixture, &L::MixtureCam, nullptr, {}, {}},
  };
  return table;
}
}  // namespace

void LevelStartingMechanism::on_start() {
  const int level = Preferences::Instance().Level();
  const auto& starts = level_starts();
  // Ten rows let levels 1 to 10 through. The lower bound matters too: level 0 would give -1, which
  // as an unsigned index lies far past the table.
  if (level < 1 || level > static_cast<int>(starts.size()))
    return;  // not a level of this campaign: the scene stays as built
  // Level 3, for example, reads index 2, the Van's row.
  const LevelStart& s = starts[static_cast<std::size_t>(level - 1)];
  Map((this->*s.machine).get());
  gw::set_active(VehicleCtrl, true);
  if (s.arm_panel) gw::set_active(this->*s.arm_panel, true);
  for (const Placement& p : s.placed) place(this->*p.object, p.position, p.rotation);
  drive_on(this->*s.machine);
  gw::set_active(this->*s.camera, true);
  // The set-up only switches things on. It turns off no other machine, camera or prop, so the
  // scene must already hold those in the state they should have.
  for (ObjectField o : s.switched_on) gw::set_active(this->*o, true);
  // The second level's pipe is picked up by its trigger, which the scene leaves off until then.
  if (level == 2 && Lev2Pipe)
    if (auto* box = Lev2Pipe->get_component<gw::BoxCollider>()) box->set_enabled(true);
  if (s.instruction) instruction(s.instruction, s.instruction_seconds);
}

void LevelStartingMechanism::Map(gw::SceneObject* target) { gw::Minimap::point(map.get(), target); }

// The popup object and its component may each be absent; the level then starts without a text.
void LevelStartingMechanism::instruction(const char* text, int seconds) {
  if (!RuntimeInstruct) return;
  if (auto* popup = RuntimeInstruct->get_component<RunTimeInst>()) popup->ShowInst(text, seconds);
}

// An unset reference is passed over here; a problem is raised only for an object that is wired but
// lacks the expected component.
void LevelStartingMechanism::check(gw::SceneCheck& out) const {
  if (map && !map->get_component<gw::Minimap>()) out.problem(*this, "map has no Minimap");
  if (RuntimeInstruct && !RuntimeInstruct->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstruct has no RunTimeInst");
  if (Lev2Pipe && !Lev2Pipe->get_component<gw::BoxCollider>()) out.problem(*this, "Lev2Pipe has no BoxCollider");
  // Buldozer is tested with the others although no row drives it. The search takes in children, so
  // the controller may sit below the machine's root object.
  for (const auto* v : {&Excavator, &Buldozer, &MobileMagnetCrane, &MagnetPicker, &Van, &Loader, &Mixture})
    if (*v && !(*v)->get_component_in_children<gw::VehicleController>(true))
      out.problem(*this, (*v)->path() + " has no VehicleController");
}

GW_COMPONENT(LevelStartingMechanism, [](gw::TypeBuilder<LevelStartingMechanism>& t) {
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
