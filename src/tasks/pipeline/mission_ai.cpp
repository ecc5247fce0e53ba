#include "tasks/pipeline/mission_ai.hpp"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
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
#include "tasks/task_names.hpp"

namespace {

constexpr const char* kCarriedBomb = "_Time_Bomb";
constexpr const char* kPlacingPosition = "_bombPlacingPosition";
constexpr std::array<const char*, 6> kMissionNames = {"Mission1", "Mission2", "Mission3",
                                                      "Mission4", "Mission5", "Mission6"};

// Counters that go down once a second or once an enemy keep their last value instead of
// wrapping round if a scene runs on for ever.
void lower(int& n) {
  if (n > std::numeric_limits<int>::min()) --n;
}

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

// The mission is an enumeration; scene files may give it as its number or its name.
Mission mission_from_json(const nlohmann::json& j) {
  if (j.is_number_integer()) {
    const auto n = j.get<long long>();
    if (n >= 0 && n < static_cast<long long>(kMissionNames.size())) return static_cast<Mission>(n);
  } else if (j.is_string()) {
    for (std::size_t i = 0; i < kMissionNames.size(); ++i)
      if (j.get<std::string>() == kMissionNames[i]) return static_cast<Mission>(i);
  }
  throw std::invalid_argument("must be 0..5 or \"Mission1\"..\"Mission6\"");
}

gw::FieldInfo mission_field() {
  gw::FieldInfo f;
  f.name = "mission";
  f.kind = gw::FieldKind::Int;
  f.hint = "Mission1 = 0 .. Mission6 = 5";
  f.set_value = [](gw::Component& c, const nlohmann::json& j) {
    static_cast<MissionAI&>(c).mission = mission_from_json(j);
  };
  f.get_value = [](const gw::Component& c) {
    return nlohmann::json(static_cast<int>(static_cast<const MissionAI&>(c).mission));
  };
  return f;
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

int MissionAI::count_soldiers() const { return static_cast<int>(engine().find_all_with_tag(tags::kSoldier).size()); }

void MissionAI::fail_level() const {
  if (GameManager* gm = engine().find_component<GameManager>()) gm->GameOver();
}

void MissionAI::timeClock() {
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
  if (spot) {
    spot_position = spot->transform().world_position();
    spot_rotation = spot->transform().world_rotation();
  }
  if (explosion) copy_object(*explosion, spot_position, spot_rotation);
  if (explosionObjects && explosionObjects->active_in_hierarchy()) {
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
  if (glm::distance(player->transform().world_position(), spot_position) < kBlastRadius) {
    gw::set_active(pnBlood, true);
    fail_level();
  }
}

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
      if (!scene_has(engine(), [](const gw::SceneObject& o) { return o.name() == kPlacingPosition; }))
        out.problem(*this, std::string("the scene needs an object named \"") + kPlacingPosition + "\"");
      if (!scene_has(engine(), [](const gw::SceneObject& o) { return o.compare_tag(tags::kPlayer); }))
        out.problem(*this, "the scene needs an object tagged \"Player\"");
      break;
  }
}

namespace {

// Registered by hand rather than with GW_COMPONENT: the field table has no enumeration kind, so
// "mission" gets its own reader, first as it is declared first.
bool register_mission_ai() {
  gw::TypeInfo info;
  info.name = "MissionAI";
  info.type = typeid(MissionAI);
  info.callbacks = gw::callbacks_of<MissionAI>();
  info.make = [] { return std::make_shared<MissionAI>(); };
  gw::TypeInfo& stored = gw::TypeRegistry::add(std::move(info));
  stored.fields.push_back(mission_field());
  gw::TypeBuilder<MissionAI> t(stored);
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
  t.method(ops::kTimeClock, &MissionAI::timeClock);
  return true;
}

[[maybe_unused]] const bool gw_registered_MissionAI = register_mission_ai();

}  // namespace
