/*
 * Chooses the machine to drive at the start and steps through the list on a key press. Both ways
 * go through select, which switches the other machines off before it turns the chosen one on, then
 * points the minimap at it.
 */
#include "vehicles/yard_setup.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"

namespace {

bool same_name(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts matter too: tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

gw::SceneObject* camera_of(gw::SceneObject& machine) {
  // The search has to reach switched-off objects as well, since select deactivates the cameras it
  // finds here and must find them again later.
  auto* cam = machine.get_component_in_children<gw::FollowCamera>(true);
  return cam ? &cam->object() : nullptr;
}

}  // namespace

int YardSetup::index_of(const std::string& name) const {
  // Unset entries are skipped but still counted, so the result indexes machines directly. Of two
  // equal names the first wins.
  for (std::size_t i = 0; i < machines.size(); ++i)
    if (machines[i] && same_name(machines[i]->name(), name)) return static_cast<int>(i);
  return -1;
}

void YardSetup::on_start() {
  std::string wanted = machine;
  // A variable that is set but empty leaves the scene's own choice in force.
  if (const char* env = std::getenv(kMachineVariable); env && *env) wanted = env;
  int first = wanted.empty() ? 0 : index_of(wanted);
  if (first < 0) {
    gw::log::write("YardSetup: no machine named " + wanted + " in the yard; driving the first");
    first = 0;
  }
  select(first);
}

void YardSetup::on_frame() {
  if (input().key_pressed(kNextKey)) select(current + 1);
}

void YardSetup::select(int index) {
  if (machines.empty()) return;
  const int n = static_cast<int>(machines.size());
  // The remainder of a negative number is negative in C++, hence the second step: with three
  // machines, 3 becomes 0, and -1 becomes -1 + 3 = 2.
  current = ((index % n) + n) % n;
  for (int i = 0; i < n; ++i) {
    gw::SceneObject* m = machines[static_cast<std::size_t>(i)].get();
    if (!m || i == current) continue;
    gw::VehicleController::drive(m, false);
    if (gw::SceneObject* cam = camera_of(*m)) cam->set_active(false);
  }
  gw::SceneObject* m = machines[static_cast<std::size_t>(current)].get();
  // An unset entry still becomes current, with the others already off, so the next key press moves
  // on from it.
  if (!m) return;
  gw::VehicleController::drive(m, true);
  if (gw::SceneObject* cam = camera_of(*m)) cam->set_active(true);
  if (gw::SceneObject* o = map.get())
    if (auto* mm = o->get_component<gw::Minimap>()) mm->set_target(m);
}

void YardSetup::check(gw::SceneCheck& out) const {
  if (map && !map->get_component<gw::Minimap>()) out.problem(*this, "map has no Minimap");
  for (const auto& m : machines) {
    if (!m) continue;
    if (!m->get_component_in_children<gw::VehicleController>(true))
      out.problem(*this, m->path() + " has no VehicleController");
    if (!camera_of(*m)) out.problem(*this, m->path() + " has no FollowCamera");
  }
}

GW_COMPONENT(YardSetup, [](gw::TypeBuilder<YardSetup>& t) {
  t.field("machines", &YardSetup::machines);
  t.field("map", &YardSetup::map);
  t.field("machine", &YardSetup::machine).hint("object name; empty: the first");
  t.field("current", &YardSetup::current).runtime();
});
