/*
 * Runs the level as two arrivals and a counted button. The van's contact parks it and starts a
 * sequence that hands control to the worker on foot; the worker's contact swaps him for the
 * hammering figure; the presses of Work then count up to the one that starts the closing sequence.
 * Two flags keep each arrival to one run, and hitcounter carries the state between presses.
 */
#include "tasks/pipeline/level3_parking.hpp"

#include "game_flow/fader.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr int kVanDepth = 2;  // parent levels from the tagged collider to the van's root
const glm::vec3 kWorkerStart(141.0726f, -2.52736f, 60.12688f);  // m, the worker's local position
constexpr int kStrikes = 3;  // presses that only strike; the next one knocks the pipe loose

constexpr double kGetOffSeconds = 2.0;     // from parking to the worker on foot
constexpr double kFadeStartSeconds = 2.0;  // from the loosening press to the fade
constexpr int kFadeSeconds = 4;
constexpr double kBackOnFootSeconds = 2.0;         // from the fade's start to the worker on foot
constexpr double kPipeReadySeconds = 3.0;          // then the new pipe is pickable
constexpr double kDoorsSeconds = 3.0;              // then the doors open
const glm::vec3 kLeftDoorOpen(0.0f, 85.0f, 0.0f);  // degrees
const glm::vec3 kRightDoorOpen(0.0f, -85.0f, 0.0f);
constexpr float kDoorTweenSeconds = 1.0f;

const char* const kTakePipe = "Take the pipe from van";
constexpr int kTakePipeSeconds = 5;

gw::Animator* animator_of(const gw::Ref<gw::SceneObject>& o) { return o ? o->get_component<gw::Animator>() : nullptr; }
}  // namespace

// The start pose is local to the worker's parent and replaces whatever the scene gives. This class
// later only switches the worker on and off, without moving him again.
void Level3Parking::on_start() {
  if (!Worker) return;
  Worker->transform().set_local_position(kWorkerStart);
  Worker->transform().set_local_euler(glm::vec3(0.0f));
}

void Level3Parking::on_trigger_enter(gw::Collider& other) {
  gw::SceneObject& touching = other.object();
  if (touching.compare_tag(tags::kVan) && !van_parked_) van_arrived(touching);
  if (touching.compare_tag(tags::kPlayer) && !worker_arrived_) worker_arrived();
}

void Level3Parking::van_arrived(gw::SceneObject& touching) {
  // Climbs two parents from the touched collider. The flag below is set only once a root is found,
  // so a contact without one leaves the place open for the next.
  gw::SceneObject* van = pipeline::vehicle_above(touching, kVanDepth);
  if (!van) return;
  van_parked_ = true;
  gw::set_active(VehicleCtrls, false);
  pipeline::take_arrival(object(), *van);
  // The place's world pose, whatever the van's parent is.
  van->transform().set_world_position(transform().world_position());
  van->transform().set_world_rotation(transform().world_rotation());
  pipeline::freeze(van);
  start_sequence(worker_gets_off());
}

gw::Sequence Level3Parking::worker_gets_off() {
  co_await gw::wait_seconds(kGetOffSeconds);
  gw::set_active(VanCam, false);
  gw::set_active(WorkerCam, true);
  gw::set_active(Worker, true);
  gw::set_active(WorkerIndicator, true);
  gw::set_active(WorkerCtrls, true);
}

void Level3Parking::worker_arrived() {
  worker_arrived_ = true;
  pipeline::set_box_collider(&object(), false);
  // Only the renderers of the two marker parts go off; the objects themselves are not deactivated.
  // The loop relies on child indices 0 and 1, which is why check asks for both.
  for (std::size_t i = 0; i < 2; ++i) pipeline::set_renderers(object().child(i), false);
  gw::set_active(Worker, false);
  gw::set_active(HammerWorker, true);
  gw::set_active(WorkerCam, false);
  gw::set_active(AnimCam, true);
  gw::set_active(HammerBtn, true);
}

void Level3Parking::Work() {
  // The test comes before the count: hitcounter is 0, 1 and 2 on the three striking presses, and
  // the fourth finds 3 and takes this branch. The count is not raised here; hiding the button is
  // what ends the presses.
  if (hitcounter >= kStrikes) {
    if (Pipe)
      if (auto* rb = Pipe->get_component<gw::Rigidbody>()) rb->set_kinematic(false);  // falls
    gw::set_active(HammerBtn, false);
    gw::set_active(Water, true);
    if (auto* a = animator_of(HammerWorker)) a->set_trigger("FlyBack");
    start_sequence(after_work());
  } else {
    if (auto* a = animator_of(HammerWorker)) a->set_trigger("HitHammer");
    ++hitcounter;
  }
}

// Timeline from the loosening press: the fade at 2 s, the worker back on foot at 4 s, the new pipe
// pickable at 7 s, the doors turning from 10 s to 11 s. Each wait counts from the one before, so a
// longer one delays everything after it.
gw::Sequence Level3Parking::after_work() {
  co_await gw::wait_seconds(kFadeStartSeconds);
  if (fader)
    if (auto* f = fader->get_component<Fader>()) f->FadeMe(kFadeSeconds);
  co_await gw::wait_seconds(kBackOnFootSeconds);
  gw::set_active(HammerWorker, false);
  gw::set_active(AnimCam, false);
  gw::set_active(WorkerCam, true);
  gw::set_active(Worker, true);
  co_await gw::wait_seconds(kPipeReadySeconds);
  pipeline::show_instruction(RuntimeInstr, kTakePipe, kTakePipeSeconds);
  pipeline::set_box_collider(VanPipe, true);
  co_await gw::wait_seconds(kDoorsSeconds);
  if (LDoor) tween_local_euler(*LDoor, kLeftDoorOpen, kDoorTweenSeconds);
  if (RDoor) tween_local_euler(*RDoor, kRightDoorOpen, kDoorTweenSeconds);
}

void Level3Parking::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the place needs a BoxCollider for the van");
  // Counts all colliders on the place, its box included, so two is the smallest number that
  // passes.
  if (object().get_components<gw::Collider>().size() < 2)
    out.problem(*this, "the place needs a second trigger collider for the worker");
  out.need_child(*this, &object(), 0, "a marker part hidden when the worker arrives");
  out.need_child(*this, &object(), 1, "a marker part hidden when the worker arrives");
  // This test and those below look at what a set reference carries; one that is not set passes
  // them.
  if (HammerWorker && !HammerWorker->get_component<gw::Animator>())
    out.problem(*this, HammerWorker->path() + " has no Animator");
  if (Pipe && !Pipe->get_component<gw::Rigidbody>()) out.problem(*this, Pipe->path() + " has no Rigidbody");
  if (fader && !fader->get_component<Fader>()) out.problem(*this, fader->path() + " has no Fader");
  if (VanPipe && !VanPipe->get_component<gw::BoxCollider>())
    out.problem(*this, VanPipe->path() + " has no BoxCollider");
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
}

bool Level3Parking::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT(Level3Parking, [](gw::TypeBuilder<Level3Parking>& t) {
  using L = Level3Parking;
  t.field("VanCam", &L::VanCam);
  t.field("Worker", &L::Worker);
  t.field("WorkerCam", &L::WorkerCam);
  t.field("WorkerIndicator", &L::WorkerIndicator);
  t.field("AnimCam", &L::AnimCam);
  t.field("HammerWorker", &L::HammerWorker);
  t.field("Pipe", &L::Pipe);
  t.field("HammerBtn", &L::HammerBtn);
  t.field("Water", &L::Water);
  t.field("fader", &L::fader);
  t.field("LDoor", &L::LDoor);
  t.field("RDoor", &L::RDoor);
  t.field("VanPipe", &L::VanPipe);
  t.field("RuntimeInstr", &L::RuntimeInstr);
  t.field("VehicleCtrls", &L::VehicleCtrls);
  t.field("WorkerCtrls", &L::WorkerCtrls);
  // Registered as a runtime value: it is play state that starts at 0, not a setting like the
  // references above.
  t.field("hitcounter", &L::hitcounter).runtime();
  t.method("Work", &L::Work);
});
