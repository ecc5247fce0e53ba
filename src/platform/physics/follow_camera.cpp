#include "platform/physics/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"

namespace gw {
namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// How far the player may zoom and tilt the view, as shares of the scene's distance and height.
constexpr float kNearest = 0.5f, kFarthest = 2.0f;
constexpr float kLowest = 0.4f, kHighest = 2.5f;

// A rotation looking along `dir` with the world's up at the top of the picture.
glm::quat looking_along(glm::vec3 dir) {
  const glm::vec3 z = glm::normalize(dir);
  glm::vec3 x = glm::cross(kUp, z);
  if (glm::length(x) < 1e-5f) x = glm::vec3(1, 0, 0);  // straight down or up: any side will do
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace

void FollowCamera::on_enable() { placed_ = false; }

glm::vec3 FollowCamera::look_point() const {
  const SceneObject* t = target.get();
  if (!t) return transform().world_position();
  const glm::vec3 machine = t->transform().world_position() + kUp * look_height;
  const SceneObject* f = focus.get();
  if (!f || !f->active_in_hierarchy() || focus_share <= 0.0f) return machine;
  return glm::mix(machine, f->transform().world_position(), std::clamp(focus_share, 0.0f, 1.0f));
}

glm::vec3 FollowCamera::wanted_place() const {
  const SceneObject* t = target.get();
  if (!t) return transform().world_position();
  const SceneObject* facing = heading ? heading.get() : t;
  glm::vec3 back = -facing->transform().forward();
  back.y = 0.0f;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0, 0, -1);
  // Turned by the player's orbit about the up axis: a positive turn swings the view to the
  // right, so the camera goes round to the machine's left.
  back = glm::angleAxis(glm::radians(orbit_), kUp) * back;
  const glm::vec3 right = glm::cross(kUp, -back);
  const glm::vec3 base = t->transform().world_position() + back * (distance * zoom_) + right * side;
  // Up no steeper and no flatter than the view's limits allow, measured from the look point.
  const glm::vec3 look = look_point();
  const float across = glm::length(glm::vec2(base.x - look.x, base.z - look.z));
  const float lo = look.y - base.y + across * std::tan(glm::radians(std::min(flattest, steepest)));
  const float hi = look.y - base.y + across * std::tan(glm::radians(std::max(flattest, steepest)));
  const float up = std::clamp(height * tilt_, lo, hi);
  return base + kUp * up;
}

glm::vec3 FollowCamera::unobstructed(glm::vec3 place) const {
  PhysicsWorld* world = physics();
  if (!world) return place;
  const SceneObject* machine = target.get();
  const glm::vec3 look = look_point();
  PhysicsWorld::RaycastHit hit;
  // In front of anything between the machine and the camera: a wall, or a slope the camera would
  // sink into. The step back along the ray is longer the more it grazes the surface, so that the
  // camera ends at least `clearance` off it, whatever the angle.
  const glm::vec3 to = place - look;
  const float length = glm::length(to);
  if (length > 1e-4f && world->raycast(look, place, hit, machine)) {
    const glm::vec3 dir = to / length;
    const float facing = std::max(std::abs(glm::dot(dir, hit.normal)), 0.25f);
    place = look + dir * std::max(hit.distance - clearance / facing, 0.0f);
  }
  // Then off the ground, looking down from no lower than the look point: the camera now lies on
  // the clear line from the machine, so the ground is below it, while a boom or a roof high over
  // it is not taken for the ground.
  const glm::vec3 from{place.x, std::max(place.y, look.y) + 1.0f, place.z};
  if (world->raycast(from, place - kUp * clearance, hit, machine)) {
    const float floor = hit.point.y + clearance;
    if (place.y < floor) place.y = floor;
  }
  return place;
}

glm::vec3 FollowCamera::resting_place() const { return unobstructed(wanted_place()); }

void FollowCamera::follow_player_controls(float dt) {
  auto axis = [this](const std::string& name) { return name.empty() ? 0.0f : input().axis(name) * sensitivity; };
  const float tilt = invert_tilt ? -axis(tilt_axis) : axis(tilt_axis);
  orbit_ = std::remainder(orbit_ + axis(orbit_axis) * orbit_speed * dt, 360.0f);
  zoom_ = std::clamp(zoom_ - axis(zoom_axis) * zoom_speed * dt, kNearest, kFarthest);
  tilt_ = std::clamp(tilt_ + tilt * zoom_speed * dt, kLowest, kHighest);
  // Within the view's angles at this zoom too, so that no raising goes unseen and has to be
  // undone before lowering shows.
  if (height > 0.0f) {
    const float across = std::hypot(distance * zoom_, side);
    const float lo = look_height + across * std::tan(glm::radians(std::min(flattest, steepest)));
    const float hi = look_height + across * std::tan(glm::radians(std::max(flattest, steepest)));
    tilt_ = std::clamp(tilt_, std::min(lo / height, hi / height), std::max(hi / height, lo / height));
  }
}

void FollowCamera::on_after_frame() {
  if (!target) return;
  const float dt = engine().time().delta();
  follow_player_controls(dt);
  const glm::vec3 wanted = wanted_place();
  if (!placed_ || smoothing <= 0.0f) {
    eased_ = wanted;
    placed_ = true;
  } else {
    eased_ = glm::mix(eased_, wanted, 1.0f - std::exp(-smoothing * dt));
  }
  const glm::vec3 place = unobstructed(eased_);
  Transform& t = transform();
  t.set_world_position(place);
  const glm::vec3 dir = look_point() - place;
  if (glm::length(dir) > 1e-4f) t.set_world_rotation(looking_along(dir));
}

GW_COMPONENT(FollowCamera, [](TypeBuilder<FollowCamera>& t) {
  t.field("target", &FollowCamera::target);
  t.field("distance", &FollowCamera::distance).hint("m");
  t.field("height", &FollowCamera::height).hint("m");
  t.field("side", &FollowCamera::side).hint("m to the right");
  t.field("look_height", &FollowCamera::look_height).hint("m");
  t.field("smoothing", &FollowCamera::smoothing).hint("1/s");
  t.field("clearance", &FollowCamera::clearance).hint("m");
  t.field("orbit_axis", &FollowCamera::orbit_axis).hint("axis; empty: none");
  t.field("tilt_axis", &FollowCamera::tilt_axis).hint("axis; empty: none");
  t.field("zoom_axis", &FollowCamera::zoom_axis).hint("axis; empty: none");
  t.field("orbit_speed", &FollowCamera::orbit_speed).hint("degrees/s");
  t.field("zoom_speed", &FollowCamera::zoom_speed).hint("share/s");
  t.field("flattest", &FollowCamera::flattest).hint("degrees down onto the look point, at least");
  t.field("steepest", &FollowCamera::steepest).hint("degrees down onto the look point, at most");
  t.field("focus", &FollowCamera::focus).optional();
  t.field("heading", &FollowCamera::heading).optional();
  t.field("focus_share", &FollowCamera::focus_share).hint("0..1 of the way to the focus");
});

}  // namespace gw
