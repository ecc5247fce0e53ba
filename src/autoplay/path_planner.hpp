#pragma once
// How the autopilots get a machine (or the worker on foot) from where it stands to a spot: a grid
// path round the solid colliders of the site, and the pedals and steering that follow it.

#include <vector>

#include <glm/glm.hpp>

namespace gw {
class Collider;
class Transform;
}  // namespace gw

namespace autoplay {

// How far the point `p` (ground plane) is from the footprint of a solid collider.
float clearance(const gw::Collider& c, glm::vec2 p);

struct PathRequest {
  glm::vec2 start{0.0f};
  glm::vec2 aim{0.0f};
  float reach = 0.0f;      // m from the aim point at which to stop (0: on it)
  float tolerance = 0.45f; // m either side of the reach
  float radius = 2.6f;     // m: the footprint of what drives, turning included
  float cell = 0.5f;       // m: the grid
  // Whether the goal may lie within `radius` of a wall (a parking bay beside a building); the
  // way there keeps clear of walls all the same.
  bool goal_near_walls = false;
};

// A* over the grid to any free cell at `reach` from the aim point, the path straightened to the
// corners that matter. Cells closer to a solid than `radius` are passable at a price, so a
// machine that starts in a tight spot gets out. Empty when there is nowhere to stand.
std::vector<glm::vec2> plan_path(const PathRequest& r, const std::vector<const gw::Collider*>& solids);

// What an autopilot feeds the named axes in one frame: the pedals and steering, and the joints
// (-1, 0 or +1): the swing, the boom ("ExcvatorArm", also the magnet picker's arm) and the arm.
struct Axes {
  float throttle = 0, brake = 1, steer = 0;
  int swing = 0, boom = 0, arm = 0;
};

struct Pedals {
  float throttle = 0.0f;
  float steer = 0.0f;
};

// Toward `waypoint`: a machine on tracks (or a walker) turns on the spot when it is well off its
// heading; a wheeled one steers while it rolls, backing round when the waypoint is behind it.
// `slow` caps the throttle (the last metres).
Pedals steer_to(const gw::Transform& machine, glm::vec2 waypoint, bool turns_on_spot, float slow = 1.0f);

float wrapped(float degrees);
inline float yaw_of(glm::vec2 v) { return glm::degrees(std::atan2(v.x, v.y)); }
inline glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }

}  // namespace autoplay
