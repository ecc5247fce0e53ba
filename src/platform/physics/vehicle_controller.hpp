#pragma once
// The drivable-vehicle controller of a machine. It drives only while it accepts the player's
// input ("drive on"); with the switch off ("drive off") it ignores throttle, brake and steering
// and the machine stands with its brakes on.
//
// How a machine is driven. The machine's object carries a dynamic Rigidbody and, on it or below
// it, the solid colliders it rests on (tracks, wheels, chassis); its origin is on the ground
// under the middle of the machine (the bottom of its wheels or tracks is local y = 0). Every
// physics step the controller
//   - casts four rays down at the corners of its footprint (wheelbase x track_width), past its
//     own colliders, to find the ground under it;
//   - on the ground, sets the body's speed along the ground: throttle toward max_speed (or
//     max_reverse_speed backwards) at `acceleration`, brake at `brake_deceleration`, coasting to
//     a stop at `coast_deceleration`; sideways slip dies out at `lateral_grip`; the speed across
//     the ground (gravity, bumps, a wall) is the physics world's;
//   - turns the machine: tracked machines at `turn_rate` on the spot or on the move; wheeled ones
//     like a car, by the steering angle, the speed and the wheelbase, no faster than
//     `max_lateral_acceleration` allows;
//   - lays the machine onto the plane the four rays found (in the air: levels it slowly).
// The attitude is the controller's, not the contact solver's: machines do not tip over, and it
// raises the body's angular drag so that no contact sets the machine spinning (a machine that
// rolls over is no fun to recover in a game with no crane to right it).
//
// Input: three named axes, the scene's names for them in `throttle_axis` (-1 back .. +1 forward),
// `brake_axis` (0 .. 1; negative counts as 0) and `steer_axis` (-1 left .. +1 right); an empty
// name reads 0. A machine frozen by a script (Rigidbody freeze_all) or made
// kinematic is left alone entirely; so is a machine at rest that ignores input, so it can sleep.
//
// A worker on foot drives the same way when its object carries a CharacterController instead of a
// Rigidbody: the throttle walks forward and back at up to max_speed, steering turns at turn_rate,
// gravity pulls while it is off the ground, and an Animator on it gets the bool "walking". With
// `walk_clip_speed` set, the ClipPlayer on it runs the walk at the pace of the walker's speed
// (twice the clip's speed, twice as fast) and everything else at the pace it was made.
// With neither on its object the controller drives nothing.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class CharacterController;
class Rigidbody;
class SceneObject;

class VehicleController : public Component {
public:
  bool accept_input = false;  // every machine starts ignoring input; the level set-up turns one on
  bool tracked = false;       // tracks turn on the spot; wheels steer
  float max_speed = 8.0f;     // metres per second
  float max_steer = 30.0f;    // degrees of wheel angle (wheeled machines)
  std::string throttle_axis;  // the input axes it drives by
  std::string brake_axis;
  std::string steer_axis;

  float max_reverse_speed = 4.0f;         // m/s
  float acceleration = 3.0f;              // m/s^2 toward the asked speed
  float brake_deceleration = 9.0f;        // m/s^2 at full brake, or throttle against the motion
  float coast_deceleration = 5.0f;        // m/s^2 with the throttle released
  float turn_rate = 45.0f;                // degrees per second (tracked machines, walkers)
  float steer_speed = 120.0f;             // degrees per second the wheels turn toward the asked angle
  float max_lateral_acceleration = 6.0f;  // m/s^2: caps the yaw rate of wheeled machines at speed
  float lateral_grip = 25.0f;             // 1/s: how fast sideways slip dies out on the ground
  float wheelbase = 3.0f;                 // m between the front and rear ground probes (axles)
  float track_width = 2.0f;               // m between the left and right ground probes
  float probe_height = 1.5f;              // m above the footprint the ground rays start
  float ground_reach = 0.3f;              // m below the footprint the ground still counts as under it
  float tilt_rate = 10.0f;                // 1/s: how fast the machine settles onto the ground's slope

  // Looks: wheels spun about their local X by the ground speed, and wheel pivots turned about
  // their local Y by the steering angle. Both optional.
  std::vector<Ref<SceneObject>> wheels;
  std::vector<Ref<SceneObject>> steered_wheels;
  float wheel_radius = 0.5f;     // m, for the spin of `wheels`
  float walk_clip_speed = 0.0f;  // m/s a walker's walking clip was made for; 0: it runs as made

  // State, read by scripts and the inspector.
  float speed = 0.0f;        // m/s along the machine's forward, negative backwards
  float steer_angle = 0.0f;  // degrees, the wheels' angle now
  bool grounded = false;     // the last step found ground under at least two corners

  // Drive on or off the machine `vehicle` (its controller is on it or below it); a machine
  // without one is left alone.
  static void drive(SceneObject* vehicle, bool on);

  void on_start() override;
  void on_physics_step() override;
  void check(SceneCheck& out) const override;

private:
  struct Ground;
  void drive_body(Rigidbody& rb, float dt);
  void drive_walker(CharacterController& cc, float dt);
  Ground probe_ground(const glm::quat& attitude) const;
  // The new speed along the forward axis after one step of the pedals, from `current`.
  float pedal_speed(float current, float throttle, float brake, float dt) const;
  void animate_wheels(float dt);

  float fall_speed_ = 0.0f;  // walkers: m/s downward, grows while off the ground
  // The attitude last given to the machine. Contacts nudge the body a little within each step;
  // steering from this instead of from the body's pose keeps those nudges from adding up. A
  // script that turns the machine further than a nudge could is taken as it is.
  glm::quat attitude_{1.0f, 0.0f, 0.0f, 0.0f};
  bool attitude_known_ = false;
};

}  // namespace gw
