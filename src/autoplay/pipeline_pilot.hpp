#pragma once
// The autopilot's half for the pipeline campaign: whoever is at the controls, it finds what the
// level asks of them next in the scene and plays it through the player's controls. A machine
// drives onto its parking place or the site's entry; the worker on foot walks into the
// bulldozer's hand, the pit's work spot, the van's new pipe and its place; the magnet picker
// lowers its magnet to the hydrant or the loader's pipe and brings it to its place; the road
// roller runs over the piles; with nobody at the controls it presses the on-screen work and
// hammer buttons the level shows. The excavator's digging and the magnet crane's pipes are arm
// work, done by the Autopilot's arm jobs with the pieces and places this class finds.
//
// It reads the level's places and pieces and which machine takes the player's input; it never
// moves an object and never touches a task's state.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/path_planner.hpp"
#include "platform/core/ref.hpp"
#include "platform/ui/button.hpp"

namespace gw {
class Collider;
class Engine;
class SceneObject;
class VehicleController;
}  // namespace gw

class PipelinePilot {
public:
  explicit PipelinePilot(gw::Engine& engine) : engine_(engine) {}

  // How it presses an on-screen button (work, hammer); true when the press went through. By
  // default the button is clicked; the touch autopilot taps it where it is drawn.
  std::function<bool(gw::Button&)> press = [](gw::Button& b) { return b.click(); };

  // The game scene carries the pipeline campaign's level set-up.
  static bool in_scene(const gw::Engine& engine);
  void reset();

  // A place the machine at the controls has to drive onto before any arm work: the site's entry
  // of level 2, or a parking place that has come on.
  gw::SceneObject* drive_target(gw::SceneObject& machine) const;
  // One frame of play for the machine at the controls (or nobody); false when the machine is the
  // arm jobs' (an excavator or a magnet crane with nothing to drive onto).
  bool play(autoplay::Axes& out, bool arm_machine);

  // Arm work with a magnet: the pieces it may lift now, the piece it carries and the place that
  // piece goes to.
  std::vector<gw::SceneObject*> pieces(const gw::SceneObject& machine) const;
  gw::SceneObject* carried(const gw::SceneObject& machine) const;
  gw::SceneObject* destination(const gw::SceneObject& piece) const;
  // The solid colliders a machine drives round: the town's, the level's and the other machines'.
  std::vector<const gw::Collider*> solids(const gw::SceneObject& machine) const;
  // The radius of a machine's footprint (m), from its solid colliders.
  static float footprint(const gw::SceneObject& machine);

  const std::string& activity() const { return activity_; }

private:
  struct Goal {
    gw::SceneObject* target = nullptr;
    glm::vec3 point{0.0f};        // where the driven point goes, world
    float reach = 0.0f;           // m short of it the machine's origin stops (a magnet out in front)
    float magnet_height = -1.0f;  // picker: the magnet's height above the ground; <0: no arm
    // Picker at a pipe on a machine's bed: the line (unit, flat, toward `point`) along which the
    // picker noses up to the machine's end, `reach` short of `point`; zero: come from anywhere.
    glm::vec2 approach{0.0f};
    std::string what;

    // Makes `o` the target, its collider box's middle the point, when it has a live box.
    void aim_at(gw::SceneObject& o, const char* doing);
  };

  gw::VehicleController* controlled() const;
  // What the machine under control goes for next, one kind of machine each.
  Goal goal_for(gw::SceneObject& machine) const;
  Goal walker_goal(gw::SceneObject& worker) const;  // a pipe, its place, the hand, a work spot
  Goal picker_goal(gw::SceneObject& picker) const;  // the nearest piece, or the carried one's place
  Goal roller_goal(gw::SceneObject& roller) const;  // the nearest gravel still to roll
  gw::SceneObject* picker_target(gw::SceneObject& picker) const;
  // A new path to the goal round the solids; a goal with an approach line goes by its run-up.
  void plan_route(const gw::SceneObject& m, const Goal& g, float tolerance, bool on_spot);
  void press_buttons();
  void drive(autoplay::Axes& out, gw::SceneObject& machine, const Goal& g, bool on_spot);
  // Magnet picker: the piston angle that holds the magnet at `height` above the ground, and the
  // magnet's distance ahead of the machine's origin there.
  bool picker_pose(const gw::SceneObject& machine, float height, float& angle, float& ahead) const;
  // The arm's reach over a pipe lying on a machine: the end of the machine the picker can nose up
  // to (the one that leaves the magnet over the pipe), the magnet as far out as the arm goes at a
  // height that still meets the pipe. False when neither end does.
  bool end_on(const gw::SceneObject& machine, const gw::SceneObject& piece, Goal& g) const;
  // Along the approach line: true while it has the pedals (lined up, nosing in or backing out).
  bool nose_in(autoplay::Axes& out, gw::SceneObject& m, const Goal& g);
  gw::SceneObject* level_root() const;

  gw::Engine& engine_;
  std::string activity_;
  gw::Ref<gw::SceneObject> target_;
  gw::Ref<gw::SceneObject> machine_;
  std::vector<glm::vec2> path_;
  std::size_t next_ = 0;
  glm::vec3 planned_for_{0.0f};
  glm::vec2 progress_at_{0.0f};
  double progress_time_ = 0;
  double backoff_until_ = -1;
  double arrived_at_ = -1;
  int tries_ = 0;
  double nose_since_ = -1;  // nosing in along the approach line since (game time)
  std::vector<std::pair<gw::Ref<gw::SceneObject>, std::pair<double, int>>> presses_;  // button: last press, count
};
