#include "platform/physics/vehicle_controller.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.hpp"
#include "platform/anim/clip_player.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace gw {
namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Angular drag given to a driven body (1/s): Bullet then clears its spin before every step, so a
// knock turns the machine by at most one step's worth and the controller sets it right again.
constexpr float kHoldAttitude = 1000.0f;
constexpr float kRestSpeed = 0.05f;    // m/s: an idle machine slower than this is left to sleep
constexpr float kBlockedSlip = 0.75f;  // m/s lost or gained in one step: something hit the machine
constexpr float kAirLevelRate = 1.5f;  // 1/s: how fast a machine in the air levels out
constexpr float kWalkingSpeed = 0.1f;  // m/s: a walker faster than this is "walking"

float move_toward(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

constexpr float kScriptTurn = 5.0f;  // degrees in one step: more than contacts ever turn a machine

// The horizontal direction a rotation faces; pointing straight up or down, it faces where its
// back is turned from.
glm::vec3 heading_of(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  f.y = 0.0f;
  if (glm::length(f) > 1e-4f) return glm::normalize(f);
  glm::vec3 u = -(q * kUp);
  u.y = 0.0f;
  return glm::length(u) > 1e-4f ? glm::normalize(u) : glm::vec3(0, 0, 1);
}

float degrees_between(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

// The rotation whose +Y is `up` and whose +Z faces the level direction `heading`: +Z is tipped
// up or down within the upright plane through `heading`, never turned aside, so that a machine
// that leans on a slope keeps its heading to the last digit however long it drives.
glm::quat frame_from(glm::vec3 up, glm::vec3 heading) {
  glm::vec3 z = heading * up.y - kUp * glm::dot(heading, up);
  z = glm::length(z) > 1e-5f ? glm::normalize(z) : heading;
  const glm::vec3 x = glm::normalize(glm::cross(up, z));
  return glm::normalize(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)));
}

bool has_solid_collider(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* col = dynamic_cast<const Collider*>(c.get()); col && !col->is_trigger) return true;
  for (const auto& ch : o.children())
    if (has_solid_collider(*ch)) return true;
  return false;
}

}  // namespace

struct VehicleController::Ground {
  bool grounded = false;   // at least two corners have ground within ground_reach
  glm::vec3 normal = kUp;  // of the plane through the ground under the corners
};

void VehicleController::drive(SceneObject* vehicle, bool on) {
  if (!vehicle) return;
  if (auto* vc = vehicle->get_component_in_children<VehicleController>(true)) vc->accept_input = on;
}

void VehicleController::on_start() {
  if (auto* rb = object().get_component<Rigidbody>()) rb->angular_drag = std::max(rb->angular_drag, kHoldAttitude);
}

void VehicleController::on_physics_step() {
  const float dt = static_cast<float>(GameTime::kPhysicsStep);
  if (auto* rb = object().get_component<Rigidbody>(); rb && rb->is_active_and_enabled()) drive_body(*rb, dt);
  else if (auto* cc = object().get_component<CharacterController>(); cc && cc->is_active_and_enabled())
    drive_walker(*cc, dt);
}

float VehicleController::pedal_speed(float current, float throttle, float brake, float dt) const {
  if (brake > 0.01f) return move_toward(current, 0.0f, brake * brake_deceleration * dt);
  const float target = throttle >= 0.0f ? throttle * max_speed : throttle * max_reverse_speed;
  float rate = coast_deceleration;
  if (current * target < 0.0f && std::abs(current) > kRestSpeed) rate = brake_deceleration;  // against the motion
  else if (std::abs(target) > std::abs(current)) rate = acceleration;
  return move_toward(current, target, rate * dt);
}

VehicleController::Ground VehicleController::probe_ground(const glm::quat& rot) const {
  Ground g;
  PhysicsWorld* world = physics();
  if (!world) return g;
  const glm::vec3 origin = transform().world_position();
  const glm::vec3 h = heading_of(rot);
  const glm::vec3 side = glm::cross(kUp, h);  // to the machine's right, level
  const float hw = std::max(track_width, 0.1f) * 0.5f, hl = std::max(wheelbase, 0.1f) * 0.5f;
  // Front left, front right, rear left, rear right.
  const std::array<glm::vec2, 4> corners = {glm::vec2(-hw, hl), glm::vec2(hw, hl), glm::vec2(-hw, -hl),
                                            glm::vec2(hw, -hl)};
  std::array<bool, 4> hit{};
  std::array<float, 4> height{};
  int near = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const glm::vec3 at = origin + rot * glm::vec3(corners[i].x, 0.0f, corners[i].y);
    const glm::vec3 from = at + kUp * probe_height;
    const glm::vec3 to = at - kUp * (probe_height + std::max(ground_reach, 0.0f));
    PhysicsWorld::RaycastHit rh;
    if (!world->raycast(from, to, rh, &object())) continue;
    hit[i] = true;
    height[i] = rh.point.y;
    if (at.y - rh.point.y <= ground_reach) ++near;
  }
  g.grounded = near >= 2;
  // The slope of the ground along the machine (front minus rear) and across it (right minus
  // left), each from the corners that found ground; a side with none keeps the present tilt.
  auto mean = [&](std::size_t a, std::size_t b, float& out) {
    if (hit[a] && hit[b]) out = 0.5f * (height[a] + height[b]);
    else if (hit[a] || hit[b]) out = hit[a] ? height[a] : height[b];
    else return false;
    return true;
  };
  const glm::vec3 up_now = rot * kUp;
  float along = -glm::dot(up_now, h) / std::max(up_now.y, 0.2f);
  float across = -glm::dot(up_now, side) / std::max(up_now.y, 0.2f);
  float front = 0, rear = 0, left = 0, right = 0;
  if (mean(0, 1, front) && mean(2, 3, rear)) along = (front - rear) / (2.0f * hl);
  if (mean(0, 2, left) && mean(1, 3, right)) across = (right - left) / (2.0f * hw);
  g.normal = glm::normalize(kUp - along * h - across * side);
  return g;
}

void VehicleController::drive_body(Rigidbody& rb, float dt) {
  if (rb.freeze_all || rb.is_kinematic) {  // a script holds the machine where it wants it
    speed = 0.0f;
    attitude_known_ = false;
    return;
  }
  const float throttle = accept_input ? std::clamp(input().axis(throttle_axis), -1.0f, 1.0f) : 0.0f;
  const float brake = accept_input ? std::clamp(input().axis(brake_axis), 0.0f, 1.0f) : 1.0f;
  const float steer = accept_input ? std::clamp(input().axis(steer_axis), -1.0f, 1.0f) : 0.0f;
  const glm::vec3 v = rb.velocity();
  if (!accept_input && glm::length(v) < kRestSpeed) {
    speed = 0.0f;
    attitude_known_ = false;
    return;
  }

  Transform& t = transform();
  const glm::quat pose = t.world_rotation();
  if (!attitude_known_ || degrees_between(pose, attitude_) > kScriptTurn) attitude_ = pose;
  attitude_known_ = true;
  const glm::quat before = attitude_;
  const glm::vec3 z0 = before * glm::vec3(0, 0, 1), x0 = before * glm::vec3(1, 0, 0), y0 = before * kUp;
  const Ground g = probe_ground(before);
  grounded = g.grounded;

  // Turning.
  steer_angle = move_toward(steer_angle, tracked ? 0.0f : steer * max_steer, steer_speed * dt);
  const float measured = glm::dot(v, z0);
  glm::vec3 h = heading_of(before);
  if (grounded) {
    float yaw_rate = 0.0f;  // radians per second, positive to the right
    if (tracked) {
      yaw_rate = glm::radians(steer * turn_rate);
    } else {
      yaw_rate = measured * std::tan(glm::radians(steer_angle)) / std::max(wheelbase, 0.5f);
      const float cap = max_lateral_acceleration / std::max(std::abs(measured), 0.1f);
      yaw_rate = std::clamp(yaw_rate, -cap, cap);
    }
    h = glm::angleAxis(yaw_rate * dt, kUp) * h;
  }

  // Attitude: onto the ground's slope, or slowly level in the air.
  const glm::vec3 target_up = grounded ? g.normal : kUp;
  const float k = 1.0f - std::exp(-(grounded ? tilt_rate : kAirLevelRate) * dt);
  glm::vec3 up = glm::mix(y0, target_up, k);
  up = glm::length(up) > 1e-5f ? glm::normalize(up) : kUp;
  const glm::quat after = frame_from(up, h);
  t.set_world_rotation(after);
  attitude_ = after;

  // Speed along the ground. The pedals act on the controller's own speed, so that the ground's
  // friction and a ramp's pull do not eat the throttle; a knock that changes the speed by more
  // than a step's braking could is a collision, and the machine takes the speed it left it with.
  if (!grounded) {
    speed = measured;
  } else {
    if (std::abs(measured - speed) > kBlockedSlip) speed = measured;
    speed = pedal_speed(speed, throttle, brake, dt);
    const float sideways = glm::dot(v, x0) * std::exp(-lateral_grip * dt);
    const float normal = glm::dot(v, y0);
    rb.set_velocity(after * glm::vec3(sideways, normal, speed));
  }
  animate_wheels(dt);
}

void VehicleController::drive_walker(CharacterController& cc, float dt) {
  Animator* anim = object().get_component<Animator>();
  if (!accept_input) {
    speed = 0.0f;
    if (anim) anim->set_bool("walking", false);
    if (walk_clip_speed > 0.0f)
      if (auto* player = object().get_component<ClipPlayer>()) player->rate = 1.0f;
    return;
  }
  const float throttle = std::clamp(input().axis(throttle_axis), -1.0f, 1.0f);
  const float steer = std::clamp(input().axis(steer_axis), -1.0f, 1.0f);
  Transform& t = transform();
  const glm::vec3 h = glm::angleAxis(glm::radians(steer * turn_rate * dt), kUp) * heading_of(t.world_rotation());
  t.set_world_rotation(frame_from(kUp, h));
  speed = throttle >= 0.0f ? throttle * max_speed : throttle * max_reverse_speed;
  fall_speed_ = cc.is_grounded() ? 0.0f : fall_speed_ + 9.81f * dt;
  cc.move(h * speed * dt - kUp * fall_speed_ * dt);
  grounded = cc.is_grounded();
  const bool walking = std::abs(speed) > kWalkingSpeed;
  if (anim) anim->set_bool("walking", walking);
  if (walk_clip_speed > 0.0f)
    if (auto* player = object().get_component<ClipPlayer>())
      player->rate = walking ? std::abs(speed) / walk_clip_speed : 1.0f;
}

void VehicleController::animate_wheels(float dt) {
  const float spin = glm::degrees(speed / std::max(wheel_radius, 0.05f) * dt);
  for (const auto& w : wheels)
    if (SceneObject* o = w.get()) {
      Transform& wt = o->transform();
      wt.set_local_euler(wt.local_euler() + glm::vec3(spin, 0.0f, 0.0f));
    }
  for (const auto& w : steered_wheels)
    if (SceneObject* o = w.get()) {
      Transform& wt = o->transform();
      const glm::vec3 e = wt.local_euler();
      wt.set_local_euler({e.x, steer_angle, e.z});
    }
}

// A controller with neither a body nor a walker on its object drives nothing: a stand-in for a
// machine still to be built, which the checker lets pass.
void VehicleController::check(SceneCheck& out) const {
  if (object().get_component<Rigidbody>() && !has_solid_collider(object()))
    out.problem(*this, "the machine has no solid collider to stand on");
}

GW_COMPONENT(VehicleController, [](TypeBuilder<VehicleController>& t) {
  using V = VehicleController;
  t.field("accept_input", &V::accept_input);
  t.field("tracked", &V::tracked);
  t.field("max_speed", &V::max_speed).hint("m/s");
  t.field("max_steer", &V::max_steer).hint("degrees");
  t.field("throttle_axis", &V::throttle_axis);
  t.field("brake_axis", &V::brake_axis);
  t.field("steer_axis", &V::steer_axis);
  t.field("max_reverse_speed", &V::max_reverse_speed).hint("m/s");
  t.field("acceleration", &V::acceleration).hint("m/s^2");
  t.field("brake_deceleration", &V::brake_deceleration).hint("m/s^2");
  t.field("coast_deceleration", &V::coast_deceleration).hint("m/s^2");
  t.field("turn_rate", &V::turn_rate).hint("degrees/s");
  t.field("steer_speed", &V::steer_speed).hint("degrees/s");
  t.field("max_lateral_acceleration", &V::max_lateral_acceleration).hint("m/s^2");
  t.field("lateral_grip", &V::lateral_grip).hint("1/s");
  t.field("wheelbase", &V::wheelbase).hint("m");
  t.field("track_width", &V::track_width).hint("m");
  t.field("probe_height", &V::probe_height).hint("m");
  t.field("ground_reach", &V::ground_reach).hint("m");
  t.field("tilt_rate", &V::tilt_rate).hint("1/s");
  t.field("wheels", &V::wheels);
  t.field("steered_wheels", &V::steered_wheels);
  t.field("wheel_radius", &V::wheel_radius).hint("m");
  t.field("walk_clip_speed", &V::walk_clip_speed).hint("m/s; 0: walking clips run as made");
  t.field("speed", &V::speed).runtime().hint("m/s");
  t.field("steer_angle", &V::steer_angle).runtime().hint("degrees");
  t.field("grounded", &V::grounded).runtime();
});

}  // namespace gw
