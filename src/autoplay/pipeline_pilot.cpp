#include "autoplay/pipeline_pilot.hpp"
#include "game_flow/flow_names.hpp"
#include "tasks/task_names.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include <glm/gtc/matrix_transform.hpp>

#include "game_flow/level_manager.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/button.hpp"
#include "tasks/earthworks/gravel_to_roller.hpp"
#include "tasks/earthworks/level_starting_mechanism.hpp"
#include "tasks/pipeline/buldozer_hand_mechanim.hpp"
#include "tasks/pipeline/hydrant_pick.hpp"
#include "tasks/pipeline/lev8_parking.hpp"
#include "tasks/pipeline/level3_parking.hpp"
#include "tasks/pipeline/level4_parking.hpp"
#include "tasks/pipeline/loader_pipe.hpp"
#include "tasks/pipeline/mixture_parking.hpp"
#include "tasks/pipeline/ontrigger_destroy_me.hpp"
#include "tasks/pipeline/parking.hpp"
#include "tasks/pipeline/pipe_loading.hpp"
#include "tasks/pipeline/pipe_mechanism_l2.hpp"
#include "tasks/pipeline/pipe_unloading.hpp"
#include "tasks/pipeline/van_pipe.hpp"
#include "vehicles/excavator_control.hpp"
#include "vehicles/magneticpicker_control.hpp"

namespace {

using autoplay::flat;
using gw::SceneObject;

constexpr float kWorkerRadius = 0.45f;  // m: the worker's footprint on the path grid
constexpr double kStuckAfter = 3.0;     // s without headway
constexpr double kBackoff = 1.6;        // s of reversing out of a jam or a miss
constexpr double kArrivedWait = 2.0;    // s on the spot for the place to answer before trying again
constexpr float kArmTolerance = 0.4f;   // degrees: a little under one step of the picker's arm
constexpr float kRunUp = 8.0f;          // m of straight line before the picker noses up to a machine

void walk(SceneObject& o, const std::function<void(SceneObject&)>& f) {
  if (!o.active_in_hierarchy() || o.destroyed()) return;
  f(o);
  for (const auto& c : o.children()) walk(*c, f);
}

void walk_scene(const gw::Engine& e, const std::function<void(SceneObject&)>& f) {
  for (const auto& r : e.roots()) walk(*r, f);
}

bool below(const SceneObject& o, const SceneObject& top) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &top) return true;
  return false;
}

// The first box collider of an object, when it is on: the volume its task listens on.
gw::BoxCollider* first_box(const SceneObject& o) {
  auto* b = o.get_component<gw::BoxCollider>();
  return b && b->enabled() ? b : nullptr;
}

gw::BoxCollider* live_box(const SceneObject& o) {
  for (auto* b : o.get_components<gw::BoxCollider>())
    if (b->enabled()) return b;
  return nullptr;
}

glm::vec3 box_centre(const SceneObject& o, const gw::BoxCollider& b) {
  return glm::vec3(o.transform().world_matrix() * glm::vec4(b.center, 1.0f));
}

// The point of a box nearest to `p`, pulled 0.2 m inside it.
glm::vec3 nearest_in_box(const SceneObject& o, const gw::BoxCollider& b, glm::vec3 p) {
  const glm::mat4 m = o.transform().world_matrix();
  const glm::vec3 local = glm::vec3(glm::inverse(m) * glm::vec4(p, 1.0f));
  const glm::vec3 half = 0.5f * b.size;
  glm::vec3 q = glm::clamp(local, b.center - half, b.center + half);
  const glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
  for (int i = 0; i < 3; ++i) {
    const float inset = std::min(0.2f / std::max(scale[i], 1e-4f), half[i]);
    q[i] = std::clamp(q[i], b.center[i] - half[i] + inset, b.center[i] + half[i] - inset);
  }
  return glm::vec3(m * glm::vec4(q, 1.0f));
}

// The place still shows its marker for the worker (its first child drawn).
bool marked(const SceneObject& place) {
  const SceneObject* ring = place.child(0);
  const auto* r = ring ? ring->get_component<gw::MeshRenderer>() : nullptr;
  return r && r->enabled();
}

// Whether the object has a live component of the task type T. The pilot asks this of every
// object of the site each frame, so it compares type entries instead of casting: T is final,
// so a component is a T exactly when its type is T's.
template <class T>
bool has(const SceneObject& o) {
  static_assert(std::is_final_v<T>, "has<T> looks for the exact type");
  const gw::TypeInfo& t = gw::type_of<T>();
  for (const auto& c : o.components())
    if (!c->destroyed() && &c->type() == &t) return true;
  return false;
}

bool is_parking(const SceneObject& o) {
  return has<Parking>(o) || has<Level3Parking>(o) || has<Level4Parking>(o) || has<Lev8Parking>(o) ||
         has<MixtureParking>(o);
}

bool crane_piece(const SceneObject& o) {
  return has<PipeLoading>(o) || has<PipeUnloading>(o) || has<PipeMechanismL2>(o);
}
bool picker_piece(const SceneObject& o) { return has<HydrantPick>(o) || has<LoaderPipe>(o); }

}  // namespace

bool PipelinePilot::in_scene(const gw::Engine& engine) {
  return engine.scene_name() == scenes::kGame && engine.find_component<LevelStartingMechanism>(true) != nullptr;
}

void PipelinePilot::reset() {
  activity_.clear();
  target_.reset();
  machine_.reset();
  path_.clear();
  presses_.clear();
  backoff_until_ = arrived_at_ = nose_since_ = -1;
  tries_ = 0;
}

SceneObject* PipelinePilot::level_root() const {
  auto* lm = engine_.find_component<LevelManager>(true);
  const int level = Preferences::Instance().Level();
  if (!lm || level < 1 || level > static_cast<int>(lm->Levels.size())) return nullptr;
  SceneObject* root = lm->Levels[static_cast<std::size_t>(level - 1)].get();
  return root && root->active_in_hierarchy() ? root : nullptr;
}

gw::VehicleController* PipelinePilot::controlled() const {
  for (auto* vc : engine_.find_components<gw::VehicleController>())
    if (vc->accept_input && vc->object().active_in_hierarchy()) return vc;
  return nullptr;
}

float PipelinePilot::footprint(const SceneObject& machine) {
  if (machine.get_component<gw::CharacterController>()) return kWorkerRadius;
  float r = 1.0f;
  const glm::mat4 inv = glm::inverse(machine.transform().world_matrix());
  std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
    for (auto* b : o.get_components<gw::BoxCollider>()) {
      if (b->is_trigger) continue;
      const glm::mat4 m = inv * o.transform().world_matrix();
      for (int i = 0; i < 8; ++i) {
        const glm::vec3 c = b->center + 0.5f * b->size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const glm::vec3 p = glm::vec3(m * glm::vec4(c, 1.0f));
        r = std::max(r, std::hypot(p.x, p.z));
      }
    }
    for (const auto& ch : o.children()) visit(*ch);
  };
  visit(machine);
  return r * 0.8f + 0.3f;  // the corners may brush a wall; the sides keep clear
}

std::vector<const gw::Collider*> PipelinePilot::solids(const SceneObject& machine) const {
  std::vector<const gw::Collider*> out;
  walk_scene(engine_, [&](SceneObject& o) {
    if (below(o, machine)) return;
    for (auto* c : o.get_components<gw::Collider>())
      if (c->enabled() && !c->is_trigger && !c->ground && c->shape() != gw::Collider::Shape::Character)
        out.push_back(c);
  });
  return out;
}

SceneObject* PipelinePilot::drive_target(SceneObject& machine) const {
  SceneObject* out = nullptr;
  SceneObject* root = level_root();
  if (!root) return nullptr;
  if (Preferences::Instance().Level() == 2 && machine.compare_tag(tags::kExcavator))
    walk(*root, [&](SceneObject& o) {
      if (!out && has<OntriggerDestroyMe>(o) && first_box(o)) out = &o;
    });
  if (out) return out;
  float best = std::numeric_limits<float>::max();
  walk_scene(engine_, [&](SceneObject& o) {
    if (!is_parking(o) || !first_box(o)) return;
    const float d = glm::distance(flat(o.transform().world_position()), flat(machine.transform().world_position()));
    if (d < best) best = d, out = &o;
  });
  return out;
}

std::vector<SceneObject*> PipelinePilot::pieces(const SceneObject& machine) const {
  const bool crane = machine.get_component<ExcavatorControl>() != nullptr;
  std::vector<SceneObject*> out;
  walk_scene(engine_, [&](SceneObject& o) {
    if ((crane ? crane_piece(o) : picker_piece(o)) && first_box(o) && !below(o, machine)) out.push_back(&o);
  });
  return out;
}

SceneObject* PipelinePilot::carried(const SceneObject& machine) const {
  SceneObject* out = nullptr;
  walk(const_cast<SceneObject&>(machine), [&](SceneObject& o) {
    if (!out && (crane_piece(o) || picker_piece(o))) out = &o;
  });
  return out;
}

SceneObject* PipelinePilot::destination(const SceneObject& piece) const {
  const char* tag = has<PipeLoading>(piece) || has<PipeUnloading>(piece) ? tags::kLoaderPlace : tags::kPipePlace;
  const glm::vec2 at = flat(piece.transform().world_position());
  auto nearest = [&](SceneObject& top) {
    SceneObject* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    walk(top, [&](SceneObject& o) {
      if (!o.compare_tag(tag) || !first_box(o) || below(piece, o)) return;
      const float d = glm::distance(at, flat(o.transform().world_position()));
      if (d < best_d) best_d = d, best = &o;
    });
    return best;
  };
  if (SceneObject* root = level_root())
    if (SceneObject* p = nearest(*root)) return p;
  for (const auto& r : engine_.roots())
    if (SceneObject* p = nearest(*r)) return p;
  return nullptr;
}

namespace {

struct ArmSample {
  float angle = 0;   // the piston's raw angle (degrees)
  float height = 0;  // the magnet's centre above the machine's origin (m)
  float ahead = 0;   // and ahead of it
};

SceneObject* magnet_of(const SceneObject& machine) {
  SceneObject* magnet = nullptr;
  walk(const_cast<SceneObject&>(machine), [&](SceneObject& o) {
    if (!magnet && o.compare_tag(tags::kMagnet)) magnet = &o;
  });
  return magnet;
}

// Where the magnet hangs, in the machine's frame, for the piston angles the arm holds (in half
// degrees, short of the stops).
std::vector<ArmSample> arm_samples(const SceneObject& machine) {
  std::vector<ArmSample> out;
  auto* pc = machine.get_component<MagneticpickerControl>();
  SceneObject* magnet = magnet_of(machine);
  if (!pc || !pc->Piston || !magnet) return out;
  const gw::BoxCollider* box = magnet->get_component<gw::BoxCollider>();
  const gw::Transform& pt = pc->Piston->transform();
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = magnet; o && o != pc->Piston.get(); o = o->parent()) chain.push_back(o);
  glm::mat4 up(1.0f);  // the machine's frame to the piston's parent
  std::vector<const SceneObject*> above;
  for (const SceneObject* o = pc->Piston->parent(); o && o != &machine; o = o->parent()) above.push_back(o);
  for (auto it = above.rbegin(); it != above.rend(); ++it) up *= (*it)->transform().local_matrix();
  for (float a = pc->minPiston + 0.5f; a <= pc->maxPiston - 0.5f; a += 0.5f) {
    glm::mat4 m = up * glm::translate(glm::mat4(1.0f), pt.local_position()) *
                  glm::mat4_cast(gw::Transform::euler_to_quat({a, pt.local_euler().y, pt.local_euler().z})) *
                  glm::scale(glm::mat4(1.0f), pt.local_scale());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m *= (*it)->transform().local_matrix();
    const glm::vec3 q = glm::vec3(m * glm::vec4(box ? box->center : glm::vec3(0.0f), 1.0f));
    out.push_back({a, q.y, q.z});
  }
  return out;
}

// How far a machine's solid colliders reach ahead of its origin (m): where its nose meets a wall.
float nose_of(const SceneObject& machine) {
  float nose = 0.0f;
  const glm::mat4 inv = glm::inverse(machine.transform().world_matrix());
  walk(const_cast<SceneObject&>(machine), [&](SceneObject& o) {
    const glm::mat4 m = inv * o.transform().world_matrix();
    for (auto* c : o.get_components<gw::Collider>()) {
      if (c->is_trigger || !c->enabled()) continue;
      if (auto* b = dynamic_cast<gw::BoxCollider*>(c)) {
        for (int i = 0; i < 8; ++i) {
          const glm::vec3 k = b->center + 0.5f * b->size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
          nose = std::max(nose, glm::vec3(m * glm::vec4(k, 1.0f)).z);
        }
      } else if (auto* sp = dynamic_cast<gw::SphereCollider*>(c)) {
        nose = std::max(nose, glm::vec3(m * glm::vec4(sp->center, 1.0f)).z + sp->radius);
      }
    }
  });
  return nose;
}

}  // namespace

bool PipelinePilot::picker_pose(const SceneObject& machine, float height, float& angle, float& ahead) const {
  const std::vector<ArmSample> samples = arm_samples(machine);
  float best = std::numeric_limits<float>::max();
  for (const ArmSample& s : samples)
    if (const float e = std::abs(s.height - height); e < best) best = e, angle = s.angle, ahead = s.ahead;
  return !samples.empty();
}

bool PipelinePilot::end_on(const SceneObject& machine, const SceneObject& piece, Goal& g) const {
  const gw::BoxCollider* pb = first_box(piece);
  const SceneObject* bed = nullptr;  // the machine the pipe lies on
  for (const SceneObject* o = piece.parent(); o; o = o->parent())
    if (o->get_component<gw::VehicleController>()) bed = o;
  const SceneObject* magnet = magnet_of(machine);
  const gw::BoxCollider* mb = magnet ? magnet->get_component<gw::BoxCollider>() : nullptr;
  if (!pb || !bed || !mb) return false;
  std::vector<autoplay::Footprint> body;
  walk(const_cast<SceneObject&>(*bed), [&](SceneObject& o) {
    for (auto* c : o.get_components<gw::Collider>())
      if (c->enabled() && !c->is_trigger) body.emplace_back(*c);
  });
  const glm::mat4 pm = piece.transform().world_matrix();
  const glm::vec3 c = box_centre(piece, *pb);
  const glm::vec3 ax = glm::vec3(pm[0]) * pb->size.x, az = glm::vec3(pm[2]) * pb->size.z;
  const glm::vec2 along = glm::length(flat(ax)) > glm::length(flat(az)) ? flat(ax) : flat(az);
  const float half_len = 0.5f * glm::length(along);
  const glm::vec2 axis = along / std::max(2.0f * half_len, 1e-4f);
  const float half_up = 0.5f * pb->size.y * glm::length(glm::vec3(pm[1]));
  const float magnet_half = 0.5f * mb->size.z;
  const float magnet_half_up = 0.5f * mb->size.y;
  // The magnet as far out as it goes while it still meets the pipe's height.
  const float ground = machine.transform().world_position().y;
  const float lo = c.y - half_up - ground - magnet_half_up + 0.15f;
  const float hi = c.y + half_up - ground + magnet_half_up - 0.15f;
  ArmSample arm;
  arm.ahead = -1.0f;
  for (const ArmSample& s : arm_samples(machine))
    if (s.height > lo && s.height < hi && s.ahead > arm.ahead) arm = s;
  if (arm.ahead < 0.0f) return false;
  const float nose = nose_of(machine);
  float best = std::numeric_limits<float>::max();
  for (const float side : {1.0f, -1.0f}) {
    float edge = -1.0f;  // from the pipe's middle to where the machine under it ends
    for (float t = 0.0f; t < 20.0f && edge < 0.0f; t += 0.05f) {
      const glm::vec2 p = flat(c) + side * t * axis;
      if (std::all_of(body.begin(), body.end(), [&](const autoplay::Footprint& k) { return k.clearance(p) > 0.02f; }))
        edge = t;
    }
    const float stand = edge + nose;  // the picker's origin, its nose against that end
    if (edge < 0.0f || stand - arm.ahead > half_len + magnet_half - 0.05f || stand >= best) continue;
    best = stand;
    g.approach = -side * axis;
    // Up to the end, or as far as the magnet has to go over the pipe, whichever comes first.
    g.reach = std::max(stand - 0.15f, arm.ahead + 0.5f * (half_len + magnet_half));
  }
  if (best == std::numeric_limits<float>::max()) return false;
  g.magnet_height = arm.height;
  return true;
}

void PipelinePilot::Goal::aim_at(SceneObject& o, const char* doing) {
  if (gw::BoxCollider* b = live_box(o)) {
    target = &o;
    point = box_centre(o, *b);
    what = std::string(doing) + o.name();
  }
}

PipelinePilot::Goal PipelinePilot::goal_for(SceneObject& machine) const {
  if (machine.get_component<gw::CharacterController>()) return walker_goal(machine);
  if (SceneObject* t = drive_target(machine)) {
    Goal g;
    g.aim_at(*t, "drive onto ");
    return g;
  }
  if (machine.get_component<MagneticpickerControl>()) return picker_goal(machine);
  if (machine.compare_tag(tags::kRoller)) return roller_goal(machine);
  return {};
}

PipelinePilot::Goal PipelinePilot::walker_goal(SceneObject& worker) const {
  Goal g;
  SceneObject* pipe = nullptr;
  walk_scene(engine_, [&](SceneObject& o) {
    if (!pipe && has<VanPipe>(o) && (below(o, worker) || first_box(o))) pipe = &o;
  });
  if (pipe && below(*pipe, worker)) {  // in the hand: to its place
    if (SceneObject* place = destination(*pipe)) g.aim_at(*place, "carry the pipe to ");
    return g;
  }
  if (pipe) {
    g.target = pipe;
    g.point = nearest_in_box(*pipe, *first_box(*pipe), worker.transform().world_position());
    g.what = "walk to the pipe ";
    return g;
  }
  walk_scene(engine_, [&](SceneObject& o) {
    if (g.target) return;
    if (has<BuldozerHandMechanim>(o) && first_box(o)) g.aim_at(o, "walk into the hand of ");
    else if (has<Level3Parking>(o) && !first_box(o) && live_box(o) && marked(o))
      g.aim_at(o, "walk to the work spot of ");
  });
  return g;
}

SceneObject* PipelinePilot::picker_target(SceneObject& picker) const {
  if (SceneObject* piece = carried(picker)) return destination(*piece);
  const glm::vec2 at = flat(picker.transform().world_position());
  SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (SceneObject* p : pieces(picker))
    if (const float d = glm::distance(at, flat(p->transform().world_position())); d < best) best = d, nearest = p;
  return nearest;
}

PipelinePilot::Goal PipelinePilot::picker_goal(SceneObject& picker) const {
  Goal g;
  SceneObject* target = picker_target(picker);
  if (!target) return g;
  SceneObject* piece = carried(picker);
  g.aim_at(*target, piece ? "set down at " : "lift ");
  if (!g.target) return g;
  if (!piece && has<LoaderPipe>(*target) && end_on(picker, *target, g)) return g;
  // Picking: the magnet into the piece's middle. Setting down: the piece hangs under the
  // magnet, so the magnet goes higher by the depth the piece hangs.
  float hang = 0.0f;
  if (piece)
    if (const gw::BoxCollider* pb = piece->get_component<gw::BoxCollider>())
      if (SceneObject* magnet = magnet_of(picker))
        hang = magnet->transform().world_position().y - box_centre(*piece, *pb).y;
  g.magnet_height = std::max(0.5f, g.point.y - picker.transform().world_position().y + hang * 0.8f);
  float angle = 0, ahead = 0;
  if (picker_pose(picker, g.magnet_height, angle, ahead)) g.reach = std::max(0.0f, ahead);
  return g;
}

PipelinePilot::Goal PipelinePilot::roller_goal(SceneObject& roller) const {
  Goal g;
  const glm::vec2 at = flat(roller.transform().world_position());
  SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  walk_scene(engine_, [&](SceneObject& o) {
    if (!has<GravelToRoller>(o) || !first_box(o)) return;
    if (const float d = glm::distance(at, flat(o.transform().world_position())); d < best) best = d, nearest = &o;
  });
  g.target = nearest;  // kept even when its box is not live: the roller heads for it all the same
  if (nearest) g.aim_at(*nearest, "roll over ");
  return g;
}

void PipelinePilot::press_buttons() {
  const double now = engine_.time().game_time();
  for (gw::Button* b : engine_.find_components<gw::Button>()) {
    if ((b->on_click != "work" && b->on_click != "Work") || !b->object().active_in_hierarchy()) continue;
    auto it =
        std::find_if(presses_.begin(), presses_.end(), [&](const auto& p) { return p.first.get() == &b->object(); });
    if (it == presses_.end()) {
      presses_.push_back({gw::Ref<SceneObject>(&b->object()), {-100.0, 0}});
      it = presses_.end() - 1;
    }
    // A tap a second; a button still up after a few taps has had what it needs for now.
    const double gap = it->second.second < 4 ? 1.0 : 8.0;
    if (now < it->second.first + gap) {
      activity_ = "wait by the " + b->object().name();
      return;
    }
    if (press(*b)) {
      it->second = {now, it->second.second + 1};
      activity_ = "press " + b->object().name();
    }
    return;
  }
  activity_ = "watch";
}

bool PipelinePilot::play(autoplay::Axes& out, bool arm_machine) {
  gw::VehicleController* vc = controlled();
  if (!vc) {
    machine_.reset();
    press_buttons();
    return true;
  }
  SceneObject& m = vc->object();
  if (arm_machine && !drive_target(m)) return false;
  if (machine_.get() != &m) {
    machine_ = gw::Ref<SceneObject>(&m);
    target_.reset();
  }
  const Goal g = goal_for(m);
  if (!g.target) {
    activity_ = "nothing to do with " + m.name();
    return true;
  }
  if (target_.get() != g.target) {
    target_ = gw::Ref<SceneObject>(g.target);
    path_.clear();
    tries_ = 0;
    arrived_at_ = -1;
    nose_since_ = -1;
    progress_time_ = engine_.time().game_time();
    progress_at_ = flat(m.transform().world_position());
  }
  activity_ = g.what;
  if (g.magnet_height >= 0.0f) {
    float angle = 0, ahead = 0;
    auto* pc = m.get_component<MagneticpickerControl>();
    if (pc && picker_pose(m, g.magnet_height, angle, ahead)) {
      const float now = pc->Piston->transform().local_euler().x;  // raw, as the arm's limits are
      out.boom = now < angle - kArmTolerance ? 1 : now > angle + kArmTolerance ? -1 : 0;
    }
  }
  const bool on_spot = vc->tracked || m.get_component<gw::CharacterController>() != nullptr;
  if (g.approach == glm::vec2(0.0f)) {
    drive(out, m, g, on_spot);
    return true;
  }
  if (nose_in(out, m, g)) return true;
  // Out of line: round to the start of the run-up and along the line from there, to the spot
  // where the nose meets the machine's end.
  Goal to_line = g;
  to_line.point -= glm::vec3(g.approach.x, 0.0f, g.approach.y) * g.reach;
  to_line.reach = 0.0f;
  drive(out, m, to_line, on_spot);
  return true;
}

bool PipelinePilot::nose_in(autoplay::Axes& out, SceneObject& m, const Goal& g) {
  const double now = engine_.time().game_time();
  const gw::Transform& mt = m.transform();
  const glm::vec2 at = flat(mt.world_position());
  const glm::vec2 to = flat(g.point) - at;
  const float along = glm::dot(to, g.approach);  // the origin's way to the point, along the line
  const float off = g.approach.x * to.y - g.approach.y * to.x;
  const float heading = autoplay::wrapped(autoplay::yaw_of(flat(mt.forward())) - autoplay::yaw_of(g.approach));
  const float left = along - g.reach;
  if (nose_since_ < 0) {
    if (std::abs(off) > 0.5f || std::abs(heading) > 12.0f || left < -0.5f || left > kRunUp + 1.0f) return false;
    nose_since_ = now;
    arrived_at_ = -1;
    backoff_until_ = -1;
    progress_at_ = at;
    progress_time_ = now;
  } else if (std::abs(off) > 1.2f || std::abs(heading) > 30.0f || left > kRunUp + 3.0f) {
    nose_since_ = -1;
    path_.clear();
    return false;
  }
  out.brake = 0.0f;
  if (now < backoff_until_) {  // straight back along the line for another go
    out.throttle = -0.5f;
    out.steer = 0.0f;
    activity_ = "back off from " + g.target->name();
    return true;
  }
  if (glm::distance(at, progress_at_) > 0.1f) {
    progress_at_ = at;
    progress_time_ = now;
  }
  if (left <= 0.0f || now - progress_time_ > 1.0) {  // there, or the nose is against the machine
    out.brake = 1.0f;
    out.throttle = 0.0f;
    if (arrived_at_ < 0) arrived_at_ = now;
    if (now - arrived_at_ > kArrivedWait) {
      ++tries_;
      arrived_at_ = -1;
      backoff_until_ = now + kBackoff;
      progress_time_ = now + kBackoff;
    }
    return true;
  }
  arrived_at_ = -1;
  // Steer for a point on the line a few metres on, so the machine closes onto the line.
  const glm::vec2 on_line = flat(g.point) - g.approach * (along - std::min(3.0f, along));
  const autoplay::Pedals p = autoplay::steer_to(mt, on_line, false, std::clamp(left / 4.0f, 0.25f, 0.6f));
  out.throttle = p.throttle;
  out.steer = p.steer;
  return true;
}

void PipelinePilot::plan_route(const SceneObject& m, const Goal& g, float tolerance, bool on_spot) {
  autoplay::PathRequest r;
  r.start = flat(m.transform().world_position());
  r.aim = flat(g.point);
  r.reach = g.reach;
  r.tolerance = tolerance;
  r.radius = footprint(m);
  r.cell = on_spot && r.radius < 1.0f ? 0.25f : 0.5f;
  r.goal_near_walls = true;
  if (g.approach != glm::vec2(0.0f)) r.aim -= g.approach * kRunUp;  // to the run-up's start, then on
  path_ = autoplay::plan_path(r, solids(m));
  if (path_.empty() || g.approach != glm::vec2(0.0f)) path_.push_back(flat(g.point));
  planned_for_ = g.point;
  next_ = 0;
}

void PipelinePilot::drive(autoplay::Axes& out, SceneObject& m, const Goal& g, bool on_spot) {
  const double now = engine_.time().game_time();
  const gw::Transform& mt = m.transform();
  const glm::vec2 at = flat(mt.world_position());
  const float d = glm::distance(at, flat(g.point));
  out.brake = 0.0f;
  if (now < backoff_until_) {
    out.throttle = -0.8f;
    out.steer = (tries_ % 2) ? 0.7f : -0.7f;
    activity_ = "back off from " + g.target->name();
    return;
  }
  const float tolerance = on_spot ? 0.3f : 0.5f;
  if (std::abs(d - g.reach) < tolerance || (g.reach <= 0.0f && d < tolerance)) {
    // There: stand and let the place answer, then come at it again.
    out.brake = 1.0f;
    if (arrived_at_ < 0) arrived_at_ = now;
    if (now - arrived_at_ > kArrivedWait) {
      ++tries_;
      arrived_at_ = -1;
      path_.clear();
      backoff_until_ = now + kBackoff;
    }
    progress_time_ = now;
    return;
  }
  arrived_at_ = -1;
  if (glm::distance(at, progress_at_) > 0.4f) {
    progress_at_ = at;
    progress_time_ = now;
  }
  if (now - progress_time_ > kStuckAfter) {
    ++tries_;
    path_.clear();
    backoff_until_ = now + kBackoff;
    progress_time_ = now + kBackoff;
    return;
  }
  if (g.reach > 0.0f && d < g.reach - tolerance) {  // too close for the magnet out in front
    out.throttle = -0.6f;
    out.steer = 0.0f;
    return;
  }
  if (path_.empty() || glm::distance(planned_for_, g.point) > 0.7f) plan_route(m, g, tolerance, on_spot);
  // On to the next corner once this one is near, or behind: a wheeled machine that swept past a
  // corner would otherwise circle round it for good. The start of a run-up is driven through.
  auto passed = [&](std::size_t i) {
    const bool run_up = g.approach != glm::vec2(0.0f) && i + 2 == path_.size();
    return glm::distance(at, path_[i]) < (on_spot ? 0.6f : 2.0f) ||
           (!on_spot && !run_up && glm::dot(at - path_[i], path_[i + 1] - path_[i]) > 0.0f);
  };
  while (next_ + 1 < path_.size() && passed(next_)) ++next_;
  const bool last_leg = next_ + 1 >= path_.size();
  const glm::vec2 w = last_leg ? flat(g.point) : path_[next_];
  const float slow = last_leg ? std::clamp((d - g.reach) / 4.0f, 0.3f, 1.0f) : 1.0f;
  const autoplay::Pedals p = autoplay::steer_to(mt, w, on_spot, slow);
  out.throttle = p.throttle;
  out.steer = p.steer;
  if (p.throttle == 0.0f) progress_time_ = now;  // turning on the spot is headway too
}
