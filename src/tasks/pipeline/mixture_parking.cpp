/*
 * Runs one pouring place from the mixer's contact to the hand-over. The contact parks and holds
 * the mixer and starts a scale tween on child 0; the end of that tween calls poured(), which frees
 * the mixer and either switches Next on or, at the last place, calls NextTask(). NextTask()
 * exchanges the mixer's camera and controls for the roller's, switches the chain's parent off and
 * leaves a sequence with the game manager to complete the level. vehicle_ carries the parked mixer
 * from the contact to poured().
 */
#include "tasks/pipeline/mixture_parking.hpp"

#include <glm/glm.hpp>

#include "game_flow/game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr int kMixerDepth = 2;  // parent levels from the tagged collider to the mixer's root
const glm::vec3 kPouredPile(0.9258012f, 2.992708f, 1.762511f);  // the pile's scale after the pour
constexpr float kPourSeconds = 5.0f;
constexpr double kCompleteSeconds = 3.0;

// Waits until the piles' parent is gone (ChildCounter removes it at the end of the roller's
// cut-scene), then 3 s more, then completes the level.
gw::Sequence complete_after_roller(gw::Engine& engine, gw::Ref<gw::SceneObject> piles) {
  // The reference is held by value, because the sequence goes on after the place that started it
  // has been switched off. It tests false once the object is gone.
  auto gone = [piles] { return !piles; };  // named: see gw::wait_until
  co_await gw::wait_until(gone);
  co_await gw::wait_seconds(kCompleteSeconds);
  pipeline::complete_level(engine);
}
}  // namespace

void MixtureParking::on_trigger_enter(gw::Collider& other) {
  if (!other.object().compare_tag(tags::kMixture)) return;
  // Without a root two levels up the contact is dropped before anything has changed, so a later
  // contact can still count.
  gw::SceneObject* mixer = pipeline::vehicle_above(other.object(), kMixerDepth);
  if (!mixer) return;
  pipeline::take_arrival(object(), *mixer);
  vehicle_ = gw::Ref<gw::SceneObject>(mixer);
  pipeline::freeze(mixer);
  // The pose is set in world space, so it matches the place whatever parent the mixer has.
  mixer->transform().set_world_position(transform().world_position());
  mixer->transform().set_world_rotation(transform().world_rotation());
  gw::set_active(Particles, true);
  Gravel = gw::Ref<gw::SceneObject>(object().child(0));
  if (Gravel) tween_local_scale(*Gravel, kPouredPile, kPourSeconds, [this] { poured(); });
  else poured();  // nothing to pour into: the chain still goes on
}

// Runs at the end of the tween or, without a pile, straight from the contact; vehicle_ must be set
// before either.
void MixtureParking::poured() {
  gw::set_active(Particles, false);
  gw::VehicleController::drive(vehicle_.get(), true);
  pipeline::release(vehicle_.get());
  if (isLast) NextTask();
  else gw::set_active(Next, true);
}

void MixtureParking::NextTask() {
  using gw::set_active;
  // poured() has just let the mixer drive again, so its driving is switched off here before the
  // roller gets its turn.
  gw::VehicleController::drive(Mixture.get(), false);
  set_active(MixtureCam, false);
  set_active(GravelParent, true);
  set_active(Surface, true);
  gw::VehicleController::drive(Roller.get(), true);
  set_active(RollerCam, true);
  set_active(vehicleCtrls, false);
  set_active(RollerCtrls, true);
  // The parent holds this place too. The rest of the method still runs, because the object is only
  // inactive, not destroyed.
  if (gw::SceneObject* chain = object().parent()) chain->set_active(false);
  // The chain is off now, and its sequences with it: the wait for the roller belongs to the
  // game manager, which lasts as long as the level.
  GameManager* gm = GameManager::of(engine());
  // An unset GravelParent would count as already gone, and the level would complete after just 3 s
  // without any rolling.
  if (GravelParent && gm && gm->object().active_in_hierarchy())
    engine().sequencer().start(*gm, complete_after_roller(engine(), GravelParent));
}

void MixtureParking::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the place needs a BoxCollider");
  out.need_child(*this, &object(), 0, "the poured pile");
  if (!object().parent()) out.problem(*this, "the place needs a parent holding the chain");
  if (!isLast && !Next) out.problem(*this, "Next is not set and the place is not the last");
  // The fields below are used only by NextTask(), so the other places may leave them unset.
  if (!isLast) return;
  struct Need {
    const char* name;
    const gw::Ref<gw::SceneObject>* ref;
  };
  const Need last[] = {{"GravelParent", &GravelParent}, {"Surface", &Surface},        {"Roller", &Roller},
                       {"RollerCam", &RollerCam},       {"Mixture", &Mixture},        {"MixtureCam", &MixtureCam},
                       {"vehicleCtrls", &vehicleCtrls}, {"RollerCtrls", &RollerCtrls}};
  for (const Need& n : last)
    if (!*n.ref) out.problem(*this, std::string(n.name) + " is not set (the last place)");
  for (const auto* v : {&Roller, &Mixture})
    if (*v && !(*v)->get_component_in_children<gw::VehicleController>(true))
      out.problem(*this, (*v)->path() + " has no VehicleController");
}

bool MixtureParking::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(MixtureParking, [](gw::TypeBuilder<MixtureParking>& t) {
  using M = MixtureParking;
  t.field("Gravel", &M::Gravel).runtime();
  t.field("Particles", &M::Particles);
  // Optional from here on because the need depends on isLast; check() reports what a place lacks.
  t.field("Next", &M::Next).optional();
  t.field("GravelParent", &M::GravelParent).optional();  // the last place's
  t.field("Surface", &M::Surface).optional();
  t.field("Roller", &M::Roller).optional();
  t.field("RollerCam", &M::RollerCam).optional();
  t.field("Mixture", &M::Mixture).optional();
  t.field("MixtureCam", &M::MixtureCam).optional();
  t.field("vehicleCtrls", &M::vehicleCtrls).optional();
  t.field("RollerCtrls", &M::RollerCtrls).optional();
  t.field("isLast", &M::isLast);
  t.method("NextTask", &M::NextTask);
});
