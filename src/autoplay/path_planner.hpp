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

// A solid collider's footprint on the ground plane, read once from its pose: a box's flat axes
// and half extents (boxes in the levels stand upright), or a round collider's centre and radius.
class Footprint {
public:
  explicit Footprint(const gw::Collider& c);
  // How far the point `p` (ground plane) is from the footprint; 0 inside it.
  float clearance(glm::vec2 p) const;
  glm::vec2 centre() const { return centre_; }
  // The half size of a rectangle round centre() that holds every point closer than `within`;
  // false when there is none (a box lying on its side reaches out without end).
  bool bounds(float within, glm::vec2& half_size) const;

private:
  glm::vec2 centre_{0.0f};
  bool box_ = false;
  glm::vec2 axis_[2] = {glm::vec2(0.0f), glm::vec2(0.0f)};  // unit, along the box's X and Z
  float half_[2] = {0.0f, 0.0f};
  bool used_[2] = {false, false};  // an axis standing straight up has no say
  float radius_ = 0.5f;
};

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
// machine that starts in a tight spot gets out. Empty when there is nowhere to stand. Each
// solid is measured only against the cells its footprint comes near.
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
