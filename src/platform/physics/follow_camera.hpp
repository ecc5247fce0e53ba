#pragma once
// A camera rig that follows a machine from behind and above, after every frame: it eases toward
// the place `distance` behind the target's heading, `side` to its right and `height` above its
// origin, and looks at the point `look_height` above the origin. (A little to the side shows an
// excavator's arm past its boom.) The heading is the target's, laid level, so the
// view does not rock with the machine on bumps and ramps.
//
// It is never left inside a wall or under the ground: a ray from the look point to the camera
// (past the target's own colliders) pulls it in front of whatever is in between, `clearance`
// short of it, and a ray down keeps it at least `clearance` above the ground below. The easing
// works on the unobstructed place, so once past an obstacle the camera swings back out.
//
// The player may turn the view round the machine, raise or lower it and bring it nearer or
// farther, each from a named axis (none by default): `orbit_axis` turns it `orbit_speed`
// degrees a second at full deflection (positive: the view swings right), `tilt_axis`
// raises it, `zoom_axis` brings it nearer; the view keeps its turn, height and distance until
// the player changes them, within limits that keep the machine in the picture. The player's
// `sensitivity` multiplies all three speeds, and `invert_tilt` makes the tilt axis lower the
// view instead (set by the game from its settings; not scene fields). Whatever the
// tilt and zoom, the view looks down on the look point at no less than `flattest` and no more
// than `steepest` degrees, so it never ends up looking straight down, where depth cannot be read.
//
// With a `focus` (the machine's tool, say) the point looked at moves `focus_share` of the way
// from the machine toward it, so the tool stays in the picture as the arm reaches. With a
// `heading` (an excavator's upper structure) the camera stays behind that part's facing rather
// than the machine's, so an arm swung round does not come at the camera.
//
// Put it on the camera object (a child of the machine or not: it works in world space). It
// jumps straight to its place when it is switched on, so a camera turned on by a level's
// set-up starts behind its machine rather than flying in from where it was left.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class FollowCamera : public Component {
public:
  Ref<SceneObject> target;   // the machine followed
  float distance = 9.0f;     // m behind the target, along its level heading
  float height = 4.0f;       // m above the target's origin
  float side = 0.0f;         // m to the target's right (negative: to its left)
  float look_height = 1.5f;  // m above the target's origin: the point looked at
  float smoothing = 5.0f;    // 1/s: how fast the camera closes on its place (0: at once)
  float clearance = 0.4f;    // m kept from walls and the ground (more than the near plane)
  std::string orbit_axis;    // the player's view controls; empty: none
  std::string tilt_axis;
  std::string zoom_axis;
  float orbit_speed = 90.0f;  // degrees per second at full deflection
  float zoom_speed = 1.0f;    // per second at full deflection: the share of `distance` and
                              // `height` it brings the camera nearer (tilt: higher) by
  float flattest = 3.0f;      // degrees the view looks down on the look point, at least
  float steepest = 50.0f;     // and at most
  Ref<SceneObject> focus;     // kept in the picture beside the machine; none: the machine only
  Ref<SceneObject> heading;   // whose facing the camera stays behind; none: the target's
  float focus_share = 0.0f;   // 0..1 of the way from the machine's look point to the focus
  float sensitivity = 1.0f;   // times the orbit, tilt and zoom speeds
  bool invert_tilt = false;   // the tilt axis lowers the view

  void on_enable() override;
  void on_after_frame() override;

  // Where the camera would go this frame if it jumped straight there, obstacles allowed for.
  glm::vec3 resting_place() const;

private:
  glm::vec3 wanted_place() const;  // behind and above, ignoring obstacles
  glm::vec3 look_point() const;
  glm::vec3 unobstructed(glm::vec3 place) const;  // pulled in front of walls, lifted off the ground

  void follow_player_controls(float dt);

  glm::vec3 eased_{0.0f};  // the eased place before obstacles, world space
  float orbit_ = 0.0f;     // degrees the player has turned the view round the machine
  float zoom_ = 1.0f;      // times `distance` the camera stands back (the player's zoom)
  float tilt_ = 1.0f;      // times `height` the camera stands up (the player's tilt)
  bool placed_ = false;
};

}  // namespace gw
