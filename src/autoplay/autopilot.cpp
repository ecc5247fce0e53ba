#include "autoplay/autopilot.hpp"

#include "autoplay/path_planner.hpp"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

#include <glm/gtc/matrix_transform.hpp>

#include "game_flow/flow_names.hpp"
#include "game_flow/game_manager.hpp"
#include "game_flow/level_manager.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/tutorial.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "tasks/earthworks/fracture_chunk.hpp"
#include "tasks/task_names.hpp"
#include "vehicles/excavator_control.hpp"

namespace {

using gw::SceneObject;

constexpr float kJointTolerance = 0.35f;  // degrees: half a boom or arm step, so a joint settles
constexpr float kSwingTolerance = 0.45f;  // degrees: half a swing step
constexpr float kArrived = 0.45f;         // m either side of the planned reach
constexpr float kReached = 0.3f;          // m: a tool pose this close to the aim point will do
// The tutorial's cards that no machine work closes, by index.
constexpr int kSwingCard = 1, kBoomCard = 2, kArmCard = 3, kCameraCard = 6, kMapCard = 7, kPauseCard = 8;
constexpr std::int64_t kAdFinger = 999;          // the finger that closes full-screen ads
constexpr int kLetGoFrames = 2, kTryFrames = 6;  // trying a control a card teaches
constexpr double kLongestCardWait = 20.0;        // s of game time the machine waits for the last cards
constexpr float kMachineRadius = 2.6f;           // m: the machine's footprint, turning included
constexpr float kCell = 0.5f;                    // m: the path grid
constexpr float kSettle = 1.2f;                  // s the tool waits on its target for something to happen
constexpr float kBetweenDrops = 2.3f;            // s: a heap finishes growing before the next load lands
constexpr float kStuckAfter = 3.0f;              // s without headway while driving
constexpr float kBackoff = 1.5f;                 // s of reversing out of a jam
// Degrees to the right of the machine's heading at which it works: the boom swung out to the
// camera's side, so the tool is seen at work instead of behind the cab.
constexpr float kWorkBearing = 40.0f;
// The pose the tool is carried in: boom up and the arm out, well above every target.
constexpr Autopilot::Pose kCarry{0.0f, -50.0f, 90.0f, 0.0f};

using autoplay::flat;
using autoplay::wrapped;
using autoplay::yaw_of;

glm::mat4 local_with(const gw::Transform& t, glm::vec3 euler) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.local_position());
  m *= glm::mat4_cast(gw::Transform::euler_to_quat(euler));
  return glm::scale(m, t.local_scale());
}

bool has_body_above(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->get_component<gw::Rigidbody>()) return true;
  return false;
}

void walk(SceneObject& o, const std::function<void(SceneObject&)>& f) {
  if (!o.active_in_hierarchy() || o.destroyed()) return;
  f(o);
  for (const auto& c : o.children()) walk(*c, f);
}

gw::Collider* live_collider(const SceneObject& o) {
  for (auto* c : o.get_components<gw::Collider>())
    if (c->enabled()) return c;
  return nullptr;
}

// The body's pivot frame without its swing: the boom and arm act in it, the swing turns it.
glm::mat4 pivot_frame(const SceneObject& body) {
  const SceneObject* parent = body.parent();
  const glm::mat4 up = parent ? parent->transform().world_matrix() : glm::mat4(1.0f);
  return up * glm::translate(glm::mat4(1.0f), body.transform().local_position());
}

glm::vec3 collider_centre(const SceneObject& o) {
  const gw::Collider* c = live_collider(o);
  const glm::vec3 at = c ? c->center : glm::vec3(0.0f);
  return glm::vec3(o.transform().world_matrix() * glm::vec4(at, 1.0f));
}

}  // namespace

Autopilot::Autopilot(gw::Engine& engine) : engine_(engine) { engine_.add_system(this); }

Autopilot::~Autopilot() {
  engine_.remove_system(this);
  engine_.input().clear_source(kSource);
}

void Autopilot::scene_loaded() {
  machine_.reset();
  control_ = nullptr;
  tool_.reset();
  tool_box_ = nullptr;
  slots_.clear();
  slots_before_.clear();
  load_.clear();
  seen_targets_.clear();
  resting_.clear();
  job_ = Job::None;
  target_.reset();
  rock_.reset();
  path_.clear();
  last_drop_ = -100;
  pipeline_.reset();
  pipeline_scene_ = PipelinePilot::in_scene(engine_);
  activity_ = "waiting for the game scene";
}

bool Autopilot::level_complete() const {
  if (engine_.scene_name() != scenes::kGame) return false;
  GameManager* gm = GameManager::of(engine_);
  if (!gm) return false;
  SceneObject* panel = gm->pnLevelComplete.get();
  return panel && panel->active_in_hierarchy();
}

bool Autopilot::close_full_screen_ad() {
  gw::adnet::TestAdScreen* top = nullptr;
  int order = 0;
  for (gw::adnet::TestAdScreen* s : engine_.find_components<gw::adnet::TestAdScreen>()) {
    const gw::Canvas* c = s->object().get_component<gw::Canvas>();
    if (s->closing() || s->kind() != gw::adnet::TestAdScreen::Kind::FullScreen || !c) continue;
    if (!top || c->sorting_order > order) top = s, order = c->sorting_order;
  }
  if (!top) return false;
  activity_ = "close the ad";
  if (!top->can_close()) return true;  // a video plays to its end first
  if (const SceneObject* close = top->object().find_child("Close"))
    if (const auto r = touch_ui_->rect_of(*close)) touch_ui_->tap(r->center(), kAdFinger);
  return true;
}

void Autopilot::sample_input() {
  // By touch, a full-screen ad over the game is closed first, as a player must.
  if (touch_ && close_full_screen_ad()) {
    touch_->release_all();
    log_activity();
    return;
  }
  GameManager* gm = GameManager::of(engine_);
  const bool arm_machine = engine_.scene_name() == scenes::kGame && gm && find_machine();
  if (engine_.scene_name() != scenes::kGame || !gm || (!arm_machine && !pipeline_scene_)) {
    release();
    return;
  }
  Feed out;
  if (gm->isCompleted || gm->isOver) {
    activity_ = gm->isCompleted ? "level complete" : "level over";
    send(out);
    return;
  }
  // Paused (by the tutorial's last card, or a stray tap): a finger on Resume goes on.
  if (touch_ && gm->pnPause && gm->pnPause->active_in_hierarchy()) {
    release();
    for (gw::Button* b : engine_.find_components<gw::Button>())
      if (b->on_click == "btn_resume" && b->object().active_in_hierarchy() && touch_->tap(*b)) break;
    activity_ = "resume";
    log_activity();
    return;
  }
  // The pipeline's driving, walking and buttons; the arm work stays here.
  if (pipeline_scene_ && pipeline_.play(out, arm_machine)) {
    job_ = Job::None;
    activity_ = pipeline_.activity();
    send(out);
    log_activity();
    return;
  }
  // By touch, the tutorial's last cards come first, as a player reading them would: the machine
  // stands while the camera, the map and the pause button are tried.
  if (touch_ && tutorial_card() >= 0 && tutorial_card() < kCameraCard) cards_since_ = engine_.time().game_time();
  if (touch_ && tutorial_cards_left()) {
    activity_ = "follow the tutorial";
    send(Feed{});
    log_activity();
    return;
  }
  watch_targets();
  if (job_ != Job::None) {
    // A job whose target has gone (taken, broken loose, destroyed with its rock) is over; so is a
    // pick-up once something is carried, and a drop once nothing is.
    const bool gone = !target_ || !target_->active_in_hierarchy() ||
                      (job_ == Job::Drill && (!rock_ || target_->parent() != rock_.get()));
    if (gone || (job_ == Job::Pick && loaded()) || (job_ == Job::Drop && !loaded())) {
      if (job_ == Job::Drop && !loaded()) last_drop_ = engine_.time().game_time();
      job_ = Job::None;
    }
  }
  if (job_ == Job::None) choose_job();
  if (job_ == Job::None) {
    activity_ = "nothing to do";
    hold_joints(out, kCarry);
  } else {
    run(out);
  }
  send(out);
  log_activity();
}

void Autopilot::log_activity() {
  if (activity_ == logged_) return;
  logged_ = activity_;
  char at[32];
  std::snprintf(at, sizeof at, "%.2f", engine_.time().game_time());
  gw::log::write(std::string("autopilot ") + at + ": " + activity_);
}

bool Autopilot::find_machine() {
  if (SceneObject* m = machine_.get()) {
    auto* vc = m->get_component<gw::VehicleController>();
    if (m->active_in_hierarchy() && vc && vc->accept_input && tool_) return true;
  }
  machine_.reset();
  for (auto* vc : engine_.find_components<gw::VehicleController>()) {
    if (!vc->accept_input || !vc->object().active_in_hierarchy()) continue;
    auto* ec = vc->object().get_component<ExcavatorControl>();
    if (!ec || !ec->hand || !ec->body || !ec->lBow || !ec->arm) continue;
    auto* box = ec->hand->get_component<gw::BoxCollider>();
    if (!box) continue;
    machine_ = gw::Ref<SceneObject>(&vc->object());
    control_ = ec;
    tool_ = ec->hand;
    tool_box_ = box;
    slots_.clear();
    for (const auto& c : tool_->children())
      if (!c->active_self()) slots_.emplace_back(c.get());
    slots_before_.assign(slots_.size(), false);
    load_.clear();
    job_ = Job::None;
    return true;
  }
  return false;
}

void Autopilot::watch_targets() {
  bool taken = false;
  for (const auto& t : seen_targets_) taken = taken || !t || !t->active_in_hierarchy();
  std::vector<bool> now(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) now[i] = slots_[i] && slots_[i]->active_self();
  if (taken) {
    // What the tool shows since the target went is the load it picked up (the dust it may also
    // show comes a moment later).
    std::vector<gw::Ref<SceneObject>> load;
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (now[i] && !slots_before_[i]) load.push_back(slots_[i]);
    if (!load.empty()) load_ = load;
  }
  slots_before_ = now;
  seen_targets_.clear();
  for (SceneObject* t : pick_targets()) seen_targets_.emplace_back(t);
}

bool Autopilot::magnet() const { return pipeline_scene_ && tool_ && tool_->compare_tag(tags::kMagnet); }

bool Autopilot::tracked() const {
  const auto* vc = machine_ ? machine_->get_component<gw::VehicleController>() : nullptr;
  return vc && vc->tracked;
}

bool Autopilot::loaded() const {
  if (magnet()) return pipeline_.carried(*machine_) != nullptr;
  for (const auto& l : load_)
    if (l && l->active_self()) return true;
  return false;
}

SceneObject* Autopilot::level_root() const {
  auto* lm = engine_.find_component<LevelManager>(true);
  const int level = Preferences::Instance().Level();
  if (!lm || level < 1 || level > static_cast<int>(lm->Levels.size())) return nullptr;
  SceneObject* root = lm->Levels[static_cast<std::size_t>(level - 1)].get();
  return root && root->active_in_hierarchy() ? root : nullptr;
}

std::vector<SceneObject*> Autopilot::pick_targets() const {
  if (magnet()) return pipeline_.pieces(*machine_);
  std::vector<SceneObject*> out;
  if (SceneObject* root = level_root())
    walk(*root, [&](SceneObject& o) {
      if ((o.compare_tag(tags::kDigArea) || o.compare_tag(tags::kTree)) && live_collider(o)) out.push_back(&o);
    });
  return out;
}

std::vector<SceneObject*> Autopilot::rocks() const {
  std::vector<SceneObject*> out;
  if (SceneObject* root = level_root())
    walk(*root, [&](SceneObject& o) {
      if (o.child_count() > 0 && o.child(0)->get_component<FractureChunk>()) out.push_back(&o);
    });
  return out;
}

SceneObject* Autopilot::drop_place() const {
  if (magnet()) {
    SceneObject* piece = pipeline_.carried(*machine_);
    return piece ? pipeline_.destination(*piece) : nullptr;
  }
  SceneObject* out = nullptr;
  if (SceneObject* root = level_root())
    walk(*root, [&](SceneObject& o) {
      if (!out && o.compare_tag(tags::kGravelPlace) && live_collider(o)) out = &o;
    });
  return out;
}

void Autopilot::choose_job() {
  const double now = engine_.time().game_time();
  std::erase_if(resting_, [&](const auto& r) { return !r.first || r.second < now; });
  auto resting = [&](SceneObject* o) {
    for (const auto& r : resting_)
      if (r.first.get() == o) return true;
    return false;
  };
  const glm::vec2 at = flat(machine_->transform().world_position());
  auto nearest = [&](const std::vector<SceneObject*>& from) {
    SceneObject* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (SceneObject* o : from) {
      if (resting(o)) continue;
      const float d = glm::distance(at, flat(collider_centre(*o)));
      if (d < best_d) best_d = d, best = o;
    }
    return best;
  };
  target_.reset();
  rock_.reset();
  if (SceneObject* place = drop_place(); place && loaded()) {
    job_ = Job::Drop;
    target_ = gw::Ref<SceneObject>(place);
  } else if (const auto rs = rocks(); !rs.empty()) {
    std::vector<SceneObject*> chunks;
    for (const auto& c : rs.front()->children()) chunks.push_back(c.get());
    if (SceneObject* chunk = nearest(chunks)) {
      job_ = Job::Drill;
      target_ = gw::Ref<SceneObject>(chunk);
      rock_ = gw::Ref<SceneObject>(rs.front());
    }
  } else if (SceneObject* t = nearest(pick_targets())) {
    job_ = Job::Pick;
    target_ = gw::Ref<SceneObject>(t);
  }
  if (!target_) {
    job_ = Job::None;
    return;
  }
  attempts_ = 0;
  reach_shift_ = 0.0f;
  path_.clear();
  reach_ = preferred_reach(aim_height());
  // Already within reach (the next chunk of the same rock, a drop place beside the dig): no drive.
  set_phase(solve(aim_point()).error < kReached ? Phase::Aim : Phase::Drive);
}

float Autopilot::aim_height() const { return aim_point().y - machine_->transform().world_position().y; }

glm::vec3 Autopilot::aim_point() const {
  glm::vec3 p = collider_centre(*target_);
  if (magnet()) {  // into the piece; a piece carried hangs below the magnet, into its place
    const float ground = machine_->transform().world_position().y;
    if (job_ == Job::Drop) {
      // The piece's centre into the place's: the magnet's edge goes where it is, by the piece.
      if (SceneObject* piece = pipeline_.carried(*machine_)) {
        const float boom = wrapped(control_->lBow->transform().local_euler().x);
        const float arm = wrapped(control_->arm->transform().local_euler().x);
        const glm::vec3 edge = glm::vec3(pivot_frame(*control_->body) * glm::vec4(tool_in_body(boom, arm), 1.0f));
        p.y += edge.y - collider_centre(*piece).y;
      }
    } else if (const auto* box = target_->get_component<gw::BoxCollider>()) {
      // The magnet's edge a little into the piece's top: low pieces lie below the magnet's reach.
      const float height = box->size.y * glm::length(glm::vec3(target_->transform().world_matrix()[1]));
      p.y += 0.5f * height - std::min(0.25f, 0.3f * height);
    }
    p.y = std::clamp(p.y, ground + 0.3f, ground + 5.0f);
    return p;
  }
  if (job_ != Job::Drill) {  // into the volume, about knee height above the ground
    const float ground = machine_->transform().world_position().y;
    p.y = std::clamp(p.y, ground + 0.3f, ground + (job_ == Job::Drop ? 1.3f : 1.1f));
  }
  return p;
}

void Autopilot::set_phase(Phase p) {
  phase_ = p;
  phase_started_ = engine_.time().game_time();
  progress_time_ = phase_started_;
  progress_at_ = flat(machine_->transform().world_position());
  if (p == Phase::Aim || p == Phase::Lift) pose_ = solve(aim_point() + glm::vec3(0, p == Phase::Lift ? 1.8f : 0.0f, 0));
}

void Autopilot::run(Feed& out) {
  const double now = engine_.time().game_time();
  const double in_phase = now - phase_started_;
  const char* what = job_ == Job::Pick ? "pick up " : job_ == Job::Drop ? "drop at " : "drill ";
  const std::string name = target_->name();
  switch (phase_) {
    case Phase::Drive:
      activity_ = std::string("drive to ") + what + name;
      drive(out);
      break;
    case Phase::Backoff:
      activity_ = "back off";
      out.brake = 0.0f;
      out.throttle = -1.0f;
      out.steer = (attempts_ % 2) ? 0.6f : -0.6f;
      hold_joints(out, kCarry);
      if (in_phase > kBackoff) {
        path_.clear();
        set_phase(Phase::Drive);
      }
      break;
    case Phase::Turn: {  // on the spot, so the reach stays as planned
      activity_ = std::string("turn to ") + what + name;
      const gw::Transform& mt = machine_->transform();
      const float bearing = wrapped(yaw_of(flat(aim_point()) - flat(mt.world_position())) - yaw_of(flat(mt.forward())));
      const float off = bearing - kWorkBearing;
      hold_joints(out, kCarry);
      if (!tracked() || std::abs(bearing) > kWorkBearing + 20.0f || std::abs(off) < 4.0f || in_phase > 3.0) {
        set_phase(Phase::Aim);
        break;
      }
      out.brake = 0.0f;
      out.steer = std::copysign(std::clamp(std::abs(off) / 15.0f, 0.3f, 1.0f), off);
      break;
    }
    case Phase::Aim: {
      activity_ = std::string("aim to ") + what + name;
      if (pose_.error > kReached) {  // not from here: stand nearer or farther
        path_.clear();
        reach_ = preferred_reach(aim_height()) + reach_shift_;
        if (std::abs(glm::distance(pivot(), flat(aim_point())) - reach_) < kArrived) {
          fail_attempt();  // already there by the reach: another reach, or another target first
          break;
        }
        set_phase(Phase::Drive);
        drive(out);
        break;
      }
      if (job_ == Job::Drop && now < last_drop_ + kBetweenDrops) {
        hold_joints(out, solve(aim_point() + glm::vec3(0, 1.8f, 0)));
        break;
      }
      hold_joints(out, pose_);
      if (joints_at(pose_)) set_phase(Phase::Settle);
      break;
    }
    case Phase::Settle:
      activity_ = std::string("wait to ") + what + name;
      hold_joints(out, pose_);
      if (in_phase > kSettle) fail_attempt();
      break;
    case Phase::Lift:
      activity_ = std::string("lift off ") + name;
      hold_joints(out, pose_);
      if (joints_at(pose_) || in_phase > 4.0) set_phase(Phase::Aim);
      break;
  }
}

void Autopilot::fail_attempt() {
  ++attempts_;
  if (attempts_ >= 6) {  // leave it a while and do something else first
    resting_.emplace_back(target_, engine_.time().game_time() + 20.0);
    job_ = Job::None;
    return;
  }
  if (attempts_ % 2 == 1) {
    set_phase(Phase::Lift);  // leave the volume and come into it again
    return;
  }
  reach_shift_ = attempts_ == 2 ? -0.8f : 0.8f;
  reach_ = preferred_reach(aim_height()) + reach_shift_;
  path_.clear();
  set_phase(Phase::Drive);
}

void Autopilot::drive(Feed& out) {
  const double now = engine_.time().game_time();
  const gw::Transform& mt = machine_->transform();
  const glm::vec2 at = flat(mt.world_position());
  const glm::vec3 aim = aim_point();
  // The reach counts from where the arm turns, which on the crane sits behind the machine's middle.
  const float d = glm::distance(pivot(), flat(aim));
  hold_joints(out, kCarry);
  if (std::abs(d - reach_) < kArrived) {
    set_phase(Phase::Turn);
    return;
  }
  // Headway: moved or turned since the last look.
  const float heading = yaw_of(flat(mt.forward()));
  if (glm::distance(at, progress_at_) > 0.5f) {
    progress_at_ = at;
    progress_time_ = now;
  }
  if (now - progress_time_ > kStuckAfter) {
    ++attempts_;
    set_phase(Phase::Backoff);
    return;
  }
  out.brake = 0.0f;
  const float to_aim = wrapped(yaw_of(flat(aim) - pivot()) - heading);
  if (d < reach_ - kArrived) {  // too close: face it, then reverse away
    if (tracked() && std::abs(to_aim) > 15.0f) {
      out.steer = to_aim > 0 ? 1.0f : -1.0f;
      progress_time_ = now;  // turning on the spot is headway too
    } else {
      out.throttle = -0.7f;
      out.steer = 0.0f;
    }
    return;
  }
  if (path_.empty() || glm::distance(flat(planned_at_), flat(aim)) > 0.7f) plan_path();
  while (next_waypoint_ + 1 < path_.size() && glm::distance(at, path_[next_waypoint_]) < 1.0f) ++next_waypoint_;
  const bool last_leg = next_waypoint_ + 1 >= path_.size();
  // An arm turning off the machine's middle reaches from where the machine comes to face the aim:
  // its last leg heads for the aim until the reach is right.
  const bool pivot_off = glm::distance(at, pivot()) > 0.3f;
  const glm::vec2 w = last_leg && pivot_off ? flat(aim) : path_[std::min(next_waypoint_, path_.size() - 1)];
  const autoplay::Pedals p =
      autoplay::steer_to(mt, w, tracked(), last_leg ? std::clamp((d - reach_) / 3.0f, 0.35f, 1.0f) : 1.0f);
  out.throttle = p.throttle;
  out.steer = p.steer;
  if (p.throttle == 0.0f) progress_time_ = now;  // turning on the spot is headway too
}

glm::vec2 Autopilot::pivot() const { return flat(control_->body->transform().world_position()); }

bool Autopilot::plan_path() {
  const glm::vec2 start = flat(machine_->transform().world_position());
  const glm::vec3 aim3 = aim_point();
  const glm::vec2 aim = flat(aim3);
  planned_at_ = aim3;
  next_waypoint_ = 0;

  std::vector<const gw::Collider*> solids;
  if (pipeline_scene_) solids = pipeline_.solids(*machine_);
  else if (SceneObject* root = level_root())
    walk(*root, [&](SceneObject& o) {
      if (has_body_above(o)) return;  // loose pieces are pushed aside
      for (auto* c : o.get_components<gw::Collider>())
        if (c->enabled() && !c->is_trigger && !c->ground) solids.push_back(c);
    });
  autoplay::PathRequest r;
  r.start = start;
  r.aim = aim;
  r.reach = std::max(0.0f, reach_ - glm::distance(start, pivot()));  // the machine faces the aim there
  r.tolerance = kArrived;
  r.radius = pipeline_scene_ ? PipelinePilot::footprint(*machine_) : kMachineRadius;
  r.cell = kCell;
  path_ = autoplay::plan_path(r, solids);
  if (path_.empty()) {  // nowhere free to stand: head straight for it
    path_.push_back(aim - glm::normalize(aim - start + glm::vec2(1e-4f)) * reach_);
    return false;
  }
  return true;
}

glm::vec3 Autopilot::tool_in_body(float boom, float arm) const {
  const gw::Transform& bt = control_->lBow->transform();
  const gw::Transform& at = control_->arm->transform();
  glm::mat4 m = local_with(bt, {boom, bt.local_euler().y, bt.local_euler().z}) *
                local_with(at, {arm, at.local_euler().y, at.local_euler().z});
  std::vector<const SceneObject*> chain;  // from the arm down to the tool
  for (const SceneObject* o = tool_.get(); o && o != control_->arm.get(); o = o->parent()) chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) m *= (*it)->transform().local_matrix();
  const glm::vec3 c = tool_box_->center;
  if (!magnet()) return glm::vec3(m * glm::vec4(c, 1.0f));
  // A magnet takes what the lowest edge of its trigger touches: the magnet tilts with the jib, so
  // that edge hangs well below the trigger's centre and reaches pieces lying on the ground.
  const glm::vec3 h = 0.5f * tool_box_->size;
  glm::vec3 low(0.0f, std::numeric_limits<float>::max(), 0.0f);
  for (const glm::vec3 edge :
       {glm::vec3(0, -h.y, h.z), glm::vec3(0, -h.y, -h.z), glm::vec3(h.x, -h.y, 0), glm::vec3(-h.x, -h.y, 0)})
    if (const glm::vec3 q = glm::vec3(m * glm::vec4(c + edge, 1.0f)); q.y < low.y) low = q;
  return low;
}

Autopilot::Pose Autopilot::solve(const glm::vec3& world_point) const {
  const glm::vec3 p = glm::vec3(glm::inverse(pivot_frame(*control_->body)) * glm::vec4(world_point, 1.0f));
  const float rho = std::hypot(p.x, p.z);
  Pose best;
  auto consider = [&](float b, float a) {
    const glm::vec3 q = tool_in_body(b, a);
    const float e = std::hypot(std::hypot(q.x, q.z) - rho, q.y - p.y);
    if (e < best.error) best = Pose{0.0f, b, a, e};
  };
  const float coarse = 1.5f;
  for (float b = control_->minLBow; b <= control_->maxLBow; b += coarse)
    for (float a = control_->minArm; a <= control_->maxArm; a += coarse) consider(b, a);
  const Pose c = best;
  for (float b = c.boom - coarse; b <= c.boom + coarse; b += 0.25f)
    for (float a = c.arm - coarse; a <= c.arm + coarse; a += 0.25f)
      if (b >= control_->minLBow && b <= control_->maxLBow && a >= control_->minArm && a <= control_->maxArm)
        consider(b, a);
  const glm::vec3 q = tool_in_body(best.boom, best.arm);
  best.swing = wrapped(glm::degrees(std::atan2(p.x, p.z) - std::atan2(q.x, q.z)));
  if (best.swing < control_->minBody || best.swing > control_->maxBody) best.error = 1e9f;  // behind: turn the machine
  // The error left once the swing is set: sideways offsets are taken up by the swing exactly.
  return best;
}

float Autopilot::preferred_reach(float height) const {
  // Of the poses that hold the tool at this height, the middle of their reach.
  const glm::vec3 pivot = glm::vec3(pivot_frame(*control_->body)[3]);
  const float y = machine_->transform().world_position().y + height - pivot.y;
  float lo = std::numeric_limits<float>::max(), hi = 0.0f;
  for (float b = control_->minLBow; b <= control_->maxLBow; b += 2.0f)
    for (float a = control_->minArm; a <= control_->maxArm; a += 2.0f) {
      const glm::vec3 q = tool_in_body(b, a);
      if (std::abs(q.y - y) > 0.2f) continue;
      const float r = std::hypot(q.x, q.z);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
  if (hi < lo) return 6.5f;
  return std::max(lo + 0.45f * (hi - lo) + reach_shift_, kMachineRadius + 1.0f);
}

void Autopilot::hold_joints(Feed& out, const Pose& p, float tolerance_scale) const {
  auto toward = [&](const gw::SceneObject* j, bool yaw, float want, float tol) {
    const glm::vec3 e = j->transform().local_euler();
    const float now = wrapped(yaw ? e.y : e.x);
    if (now < want - tol) return 1;
    if (now > want + tol) return -1;
    return 0;
  };
  // A frame may hold more than one physics step (a window at a low frame rate): the joint then
  // moves by several increments before the next look, and must not swing round its target.
  const float steps =
      std::max(1.0f, std::ceil(engine_.time().delta() / static_cast<float>(gw::GameTime::kPhysicsStep) - 0.01f));
  const float swing_tol = std::max(kSwingTolerance, 0.55f * glm::length(control_->bodyvalue) * steps);
  const float joint_tol = std::max(kJointTolerance, 0.55f * glm::length(control_->value) * steps);
  out.swing = toward(control_->body.get(), true, p.swing, swing_tol * tolerance_scale);
  out.boom = toward(control_->lBow.get(), false, std::clamp(p.boom, control_->minLBow, control_->maxLBow),
                    joint_tol * tolerance_scale);
  out.arm = toward(control_->arm.get(), false, std::clamp(p.arm, control_->minArm, control_->maxArm),
                   joint_tol * tolerance_scale);
}

bool Autopilot::joints_at(const Pose& p) const {
  Feed f;
  hold_joints(f, p, 1.7f);
  return f.swing == 0 && f.boom == 0 && f.arm == 0;
}

void Autopilot::use_touch(gw::UiSystem& ui, TouchDriver::Sink sink) {
  engine_.input().clear_source(kSource);
  touch_ = std::make_unique<TouchDriver>(ui, std::move(sink));
  touch_ui_ = &ui;
  pipeline_.press = [this](gw::Button& b) { return touch_->tap(b); };
}

void Autopilot::release() {
  if (touch_) touch_->release_all();
  else engine_.input().clear_source(kSource);
}

// The card being shown, when it is one of the tutorial's on level 1; -1 for none.
int Autopilot::tutorial_card() const {
  const Tutorial* tutorial = engine_.find_component<Tutorial>();
  if (!tutorial || Preferences::Instance().Level() != 1 || tutorial->count < 0 || tutorial->count >= Tutorial::kHints ||
      tutorial->tutorials.size() != static_cast<std::size_t>(Tutorial::kHints))
    return -1;
  const auto& card = tutorial->tutorials[static_cast<std::size_t>(tutorial->count)];
  return card && card->active_in_hierarchy() ? tutorial->count : -1;
}

bool Autopilot::tutorial_cards_left() const {
  const Tutorial* tutorial = engine_.find_component<Tutorial>();
  if (!tutorial || Preferences::Instance().Level() != 1 || tutorial->count < kCameraCard ||
      tutorial->count >= Tutorial::kHints)
    return false;
  // A card that does not close (its control covered, say) is left after a while.
  return engine_.time().game_time() < cards_since_ + kLongestCardWait;
}

// A card that teaches an arm control closes at a fresh use of it: the control is let go a moment
// if the pilot holds it, then pressed for a few frames, as a player trying it would.
void Autopilot::try_card_control(Feed& f) {
  const int card = tutorial_card();
  if (card != kSwingCard && card != kBoomCard && card != kArmCard) {
    card_frames_ = 0;
    return;
  }
  int& axis = card == kSwingCard ? f.swing : card == kBoomCard ? f.boom : f.arm;
  const int frame = card_frames_++;
  if (frame < kLetGoFrames) axis = 0;
  else if (frame < kLetGoFrames + kTryFrames) axis = axis != 0 ? axis : -1;  // up, out, left: away from the ground
}

void Autopilot::follow_tutorial_cards() {
  if (!tutorial_cards_left()) return;
  Tutorial* tutorial = engine_.find_component<Tutorial>();
  const auto& card = tutorial->tutorials[static_cast<std::size_t>(tutorial->count)];
  if (!card || !card->active_in_hierarchy()) return;
  auto tap_handler = [&](const char* handler) {
    for (gw::Button* b : engine_.find_components<gw::Button>())
      if (b->on_click == handler && b->object().active_in_hierarchy() && touch_->tap(*b)) return true;
    return false;
  };
  switch (tutorial->count) {
    case kCameraCard: touch_->drag({180.0f, 60.0f}); break;  // turns and raises the view a little
    case kMapCard: tap_handler("MissionKey"); break;
    case kPauseCard: tap_handler("btn_pause"); break;
    default: break;
  }
}

void Autopilot::send(const Feed& f) {
  if (touch_) {
    Feed tried = f;
    try_card_control(tried);
    const gw::VehicleController* driven = nullptr;
    for (const gw::VehicleController* vc : engine_.find_components<gw::VehicleController>())
      if (vc->accept_input) driven = vc;
    touch_->play(tried, driven);
    follow_tutorial_cards();
    return;
  }
  engine_.input().set_axis(kSource, "Throttle", f.throttle);
  engine_.input().set_axis(kSource, "Brake", f.brake);
  engine_.input().set_axis(kSource, "Steer", f.steer);
  engine_.input().set_axis(kSource, "ExcvatorBody", static_cast<float>(f.swing));
  engine_.input().set_axis(kSource, "ExcvatorArm", static_cast<float>(f.boom));
  engine_.input().set_axis(kSource, "ExcvatorForeArm", static_cast<float>(f.arm));
}
