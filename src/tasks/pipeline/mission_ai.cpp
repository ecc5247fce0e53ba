/*
 * Drives one mission per scene, chosen by the mission field. The start sets up what that mission
 * needs, such as a countdown, an enemy count or hidden controls. From then on the repeating clock
 * can fail the level, and MissionDone either counts an enemy down or, in the bomb mission, starts
 * the sequence that places the bomb, blows it up and fails the level if the player stands too
 * near. Both kinds of failure go through the game manager.
 */
#include "tasks/pipeline/mission_ai.hpp"
#include "tasks/task_names.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_flow/copy_object.hpp"
#include "game_flow/game_manager.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/ui/text.hpp"

namespace {

constexpr const char* kCarriedBomb = "_Time_Bomb";
constexpr const char* kPlacingPosition = "_bombPlacingPosition";
// Counters that go down once a second or once an enemy keep their last value instead of
// wrapping round if a scene runs on for ever.
void lower(int& n) {
  if (n > std::numeric_limits<int>::min()) --n;
}

// Searches depth first from the scene's roots and stops at the first match. A destroyed object
// ends its branch, children included; inactive objects are searched like the others.
bool scene_has(const gw::Engine& engine, const std::function<bool(const gw::SceneObject&)>& match) {
  std::function<bool(const gw::SceneObject&)> walk = [&](const gw::SceneObject& o) {
    if (o.destroyed()) return false;
    if (match(o)) return true;
    for (const auto& c : o.children())
      if (walk(*c)) return true;
    return false;
  };
  for (const auto& r : engine.roots())
    if (walk(*r)) return true;
  return false;
}

}  // namespace

void MissionAI::on_start() {
  switch (mission) {
    case Mission::Mission1: break;
    case Mission::Mission2:
      gw::set_active(btnWeapon, false);
      start_countdown(kMission2Seconds);
      start_sequence(assignCarSpecial());
      break;
    case Mission::Mission3:
      start_sequence(assignSniper());
      enemiesToKill = count_soldiers();
      gw::set_active(moveJoystick, false);
      break;
    case Mission::Mission4: start_countdown(kMission4Seconds); break;
    case Mission::Mission5:
      gw::set_active(btnWeapon, false);
      start_sequence(assignBomb());
      break;
    case Mission::Mission6:
      start_sequence(assignSniper());
      enemiesToKill = count_soldiers();
      break;
  }
}

void MissionAI::show_timer_panel() {
  if (txtTimer)
    if (gw::SceneObject* panel = txtTimer->object().parent()) panel->set_active(true);
}

void MissionAI::start_countdown(int seconds) {
  show_timer_panel();
  timer = seconds;
  invoke_repeating(ops::kTimeClock, kFirstTickSeconds, 1);
}

// Taken once at the start of the mission, so soldiers added later are not in the count.
int MissionAI::count_soldiers() const { return static_cast<int>(engine().find_all_with_tag(tags::kSoldier).size()); }

void MissionAI::fail_level() const {
  if (GameManager* gm = engine().find_component<GameManager>()) gm->GameOver();
}

void MissionAI::timeClock() {
  // Lowers before it shows: from 30 the text reads 29 after the first tick and 0 after the
  // thirtieth, when the level fails. Nothing here writes the text before that first tick.
  lower(timer);
  if (txtTimer) txtTimer->text = std::to_string(timer);
  if (timer <= 0) fail_level();  // every later tick too; the game manager acts once
}

void MissionAI::MissionDone() {
  switch (mission) {
    case Mission::Mission1:
    case Mission::Mission4: break;
    case Mission::Mission2: gw::log::write("Mission DOne"); break;
    case Mission::Mission3:
    case Mission::Mission6:
      // One call stands for one enemy: with three soldiers at the start the third call reaches 0
      // and writes the line, and so does each call after it.
      lower(enemiesToKill);
      if (enemiesToKill <= 0) gw::log::write("Mission DOne");
      break;
    case Mission::Mission5: start_sequence(placingBomb()); break;
  }
}

gw::Sequence MissionAI::assignCarSpecial() {
  co_await gw::wait_seconds(0.5);
  gw::log::write("car special assigning");
  if (carSpecialCollider) carSpecialCollider->object().send_message("Action");
}

gw::Sequence MissionAI::assignSniper() { co_await gw::wait_seconds(0.5); }

gw::Sequence MissionAI::assignBomb() { co_await gw::wait_seconds(0.5); }

gw::Sequence MissionAI::placingBomb() {
  if (once) co_return;
  // Set before the first wait, so a second MissionDone during the fuse ends at the test above and
  // places no second bomb.
  once = true;
  gw::Engine& engine = this->engine();
  if (gw::SceneObject* carried = engine.find(kCarriedBomb)) carried->set_active(false);
  const gw::Ref<gw::SceneObject> spot(engine.find(kPlacingPosition));
  if (!spot) co_return;  // nowhere to put the bomb, nothing to blow up
  // The pose is kept in case the marker goes while the fuse burns.
  glm::vec3 spot_position = spot->transform().world_position();
  glm::quat spot_rotation = spot->transform().world_rotation();
  gw::Ref<gw::SceneObject> placed;
  if (timeBomb) {
    gw::SceneObject& copy = copy_object(*timeBomb, spot_position, spot_rotation);
    copy.transform().set_local_scale(glm::vec3(1.0f));
    placed = gw::Ref<gw::SceneObject>(&copy);
  }

  co_await gw::wait_seconds(kBombFuseSeconds);
  // The template goes (nothing places a bomb after this) and so does the bomb the player sees.
  for (gw::SceneObject* gone : {timeBomb.get(), placed.get()}) {
    if (!gone) continue;
    gone->set_active(false);  // off this frame; the engine frees it at the end of the frame
    engine.destroy(*gone);
  }
  // The marker may have moved or gone during the wait: a live one gives its present pose, a lost
  // one leaves the pose saved before the fuse.
  if (spot) {
    spot_position = spot->transform().world_position();
    spot_rotation = spot->transform().world_rotation();
  }
  if (explosion) copy_object(*explosion, spot_position, spot_rotation);
  // Each active object in the tree, the root included, becomes a rigid body of its own; an
  // inactive one is left out with its whole branch. A root with two active childless children and
  // one inactive child gives three bodies.
  if (explosionObjects && explosionObjects->active_in_hierarchy()) {
    // These raw pointers are used up before the next wait; kept across it they could outlive their
    // objects.
    std::vector<gw::SceneObject*> loose;
    std::function<void(gw::SceneObject&)> collect = [&](gw::SceneObject& o) {
      if (!o.active_in_hierarchy()) return;
      loose.push_back(&o);
      for (const auto& c : o.children()) collect(*c);
    };
    collect(*explosionObjects);
    for (gw::SceneObject* o : loose) {
      auto* body = o->get_component<gw::Rigidbody>();
      (body ? *body : o->add_component<gw::Rigidbody>()).drag = kDebrisDrag;
    }
  }

  co_await gw::wait_seconds(kBlastCheckSeconds);
  if (spot) spot_position = spot->transform().world_position();
  gw::SceneObject* player = engine.find_with_tag(tags::kPlayer);
  if (!player) co_return;
  // Strictly less: a player at exactly kBlastRadius is spared. The distance is taken in all three
  // axes between the two origins, so height counts too.
  if (glm::distance(player->transform().world_position(), spot_position) < kBlastRadius) {
    gw::set_active(pnBlood, true);
    fail_level();
  }
}

// Each mission uses only some of the references, so the registration marks them all optional and
// this switch asks for those the chosen mission needs.
void MissionAI::check(gw::SceneCheck& out) const {
  auto need = [&](bool set, const char* what) {
    if (!set) out.problem(*this, std::string(what) + " is not set");
  };
  auto need_timer = [&] {
    need(static_cast<bool>(txtTimer), "txtTimer");
    if (txtTimer && !txtTimer->object().parent()) out.problem(*this, "txtTimer needs a parent (the timer panel)");
  };
  switch (mission) {
    case Mission::Mission1:
    case Mission::Mission6: break;
    case Mission::Mission2:
      need(static_cast<bool>(btnWeapon), "btnWeapon");
      need(static_cast<bool>(carSpecialCollider), "carSpecialCollider");
      need_timer();
      break;
    case Mission::Mission3: need(static_cast<bool>(moveJoystick), "moveJoystick"); break;
    case Mission::Mission4: need_timer(); break;
    case Mission::Mission5:
      need(static_cast<bool>(btnWeapon), "btnWeapon");
      need(static_cast<bool>(timeBomb), "timeBomb");
      need(static_cast<bool>(explosion), "explosion");
      need(static_cast<bool>(explosionObjects), "explosionObjects");
      need(static_cast<bool>(pnBlood), "pnBlood");
      // placingBomb looks the marker up by name, so there is no field to test; without the marker
      // it ends early and no explosion follows.
      if (!scene_has(engine(), [](const gw::SceneObject& o) { return o.name() == kPlacingPosition; }))
        out.problem(*this, std::string("the scene needs an object named \"") + kPlacingPosition + "\"");
      if (!scene_has(engine(), [](const gw::SceneObject& o) { return o.compare_tag(tags::kPlayer); }))
        out.problem(*this, "the scene needs an object tagged \"Player\"");
      break;
  }
}

GW_COMPONENT(MissionAI, [](gw::TypeBuilder<MissionAI>& t) {
  // The names follow the enum's values 0 to 5; a new mission has to take the same position in
  // both.
  t.field("mission", &MissionAI::mission, {"Mission1", "Mission2", "Mission3", "Mission4", "Mission5", "Mission6"});
  t.field("enemiesToKill", &MissionAI::enemiesToKill).runtime();
  t.field("btnWeapon", &MissionAI::btnWeapon).optional();
  t.field("carSpecialCollider", &MissionAI::carSpecialCollider).optional();
  t.field("txtTimer", &MissionAI::txtTimer).optional();
  t.field("timer", &MissionAI::timer).runtime().hint("s");
  t.field("moveJoystick", &MissionAI::moveJoystick).optional();
  t.field("timeBomb", &MissionAI::timeBomb).optional();
  t.field("explosion", &MissionAI::explosion).optional();
  t.field("explosionObjects", &MissionAI::explosionObjects).optional();
  t.field("pnBlood", &MissionAI::pnBlood).optional();
  t.field("once", &MissionAI::once).runtime();
  t.method("MissionDone", &MissionAI::MissionDone);
  // start_countdown asks for its repeating call under this same constant, so the two have to stay
  // equal for the clock to tick.
  t.method(ops::kTimeClock, &MissionAI::timeClock);
});
