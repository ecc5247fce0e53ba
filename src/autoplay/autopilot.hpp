#pragma once
// The career autopilot: plays the stored level of the excavator career the way a player does,
// through the named axes only ("Throttle", "Brake", "Steer" and the four arm axes), fed once a
// frame under its own input source. It never moves an object itself and never touches a task's
// state: it reads the level's targets and the machine's pose and joints from the scene, and
// watches what happens to the targets (a dig spot gone, a load shown on the tool, a rock chunk
// broken loose).
//
// One job at a time: pick up the nearest dig spot or tree, carry the load to the drop place the
// pick-up opened, or break the nearest chunk off a rock. For each job it drives the machine
// (turning on the spot, around the level's solid obstacles on a grid path) to where the tool
// reaches the target, swings and lowers the boom and arm until the tool's trigger is on it, and
// waits to see the result. A machine that stops moving backs off and plans again; a tool that
// reached its target without effect is lifted and lowered again, then tried from nearer and
// from farther.
//
// By touch (use_touch): the same decisions reach the game only as pointers on the UI, through a
// TouchDriver: fingers on the on-screen pedals, knob and arm buttons, taps on the work and
// hammer buttons, and on level 1 of the career what the tutorial's last cards ask for (a drag
// on the free screen for the camera, a tap on the map, the pause button and Resume).

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/path_planner.hpp"
#include "autoplay/pipeline_pilot.hpp"
#include "autoplay/touch_driver.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class BoxCollider;
class UiSystem;
class SceneObject;
}  // namespace gw
class ExcavatorControl;

class Autopilot : public gw::EngineSystem {
public:
  static constexpr const char* kSource = "autopilot";

  explicit Autopilot(gw::Engine& engine);
  ~Autopilot() override;
  Autopilot(const Autopilot&) = delete;
  Autopilot& operator=(const Autopilot&) = delete;

  // Plays through `ui`'s pointers from now on (the UI must outlive this autopilot); with a sink,
  // the fingers go that way instead and come back to `ui` as the platform's touches.
  void use_touch(gw::UiSystem& ui, TouchDriver::Sink sink = {});

  void sample_input() override;
  void scene_loaded() override;

  // The game scene's level-complete panel is up.
  bool level_complete() const;
  // What it is doing, in a few words ("drive to Level 3/DigSpot2", "aim", ...).
  const std::string& activity() const { return activity_; }

  // The horizontal distance from the machine's origin at which its tool best reaches a point
  // `height` metres above the ground, and the tool's pose there; exposed for the tests.
  struct Pose {
    float swing = 0, boom = 0, arm = 0;  // signed degrees
    float error = 1e9f;                  // m between the tool's trigger and the point
  };

private:
  enum class Job { None, Pick, Drop, Drill };
  enum class Phase { Drive, Turn, Aim, Settle, Lift, Backoff };

  using Feed = autoplay::Axes;

  bool find_machine();
  void watch_targets();
  void choose_job();
  void run(Feed& out);
  void drive(Feed& out);
  bool plan_path();
  void hold_joints(Feed& out, const Pose& p, float tolerance_scale = 1.0f) const;
  bool joints_at(const Pose& p) const;
  void fail_attempt();
  void send(const Feed& f);
  void set_phase(Phase p);

  glm::vec3 aim_point() const;  // where the tool goes, world
  float aim_height() const;
  glm::vec2 pivot() const;  // where the arm turns, on the ground plane
  float preferred_reach(float height) const;
  Pose solve(const glm::vec3& world_point) const;
  // The tool trigger's centre (a magnet's: the lowest edge of its trigger) in the body's frame for
  // boom and arm angles.
  glm::vec3 tool_in_body(float boom, float arm) const;

  gw::SceneObject* level_root() const;
  std::vector<gw::SceneObject*> pick_targets() const;
  std::vector<gw::SceneObject*> rocks() const;
  gw::SceneObject* drop_place() const;
  bool loaded() const;
  bool magnet() const;  // the tool is a magnet (the pipeline's crane), its loads the pipes
  bool tracked() const;

  void log_activity();
  void release();                // nothing held any more
  void follow_tutorial_cards();  // by touch: the cards that no machine work closes
  bool tutorial_cards_left() const;
  int tutorial_card() const;
  bool close_full_screen_ad();  // by touch: true while one is up
  void try_card_control(Feed& f);

  gw::Engine& engine_;
  PipelinePilot pipeline_{engine_};
  std::unique_ptr<TouchDriver> touch_;
  gw::UiSystem* touch_ui_ = nullptr;
  int card_frames_ = 0;          // frames the card of an arm control has been tried
  double cards_since_ = 0;       // game time the last cards began
  bool pipeline_scene_ = false;  // the game scene is the pipeline campaign's
  std::string activity_;
  std::string logged_;  // the activity last written to the log

  gw::Ref<gw::SceneObject> machine_;
  ExcavatorControl* control_ = nullptr;  // on machine_
  gw::Ref<gw::SceneObject> tool_;
  gw::BoxCollider* tool_box_ = nullptr;

  // The tool's children that start hidden (loads, dust), their state a frame ago, and those
  // that came on with the last pick-up: the load being carried.
  std::vector<gw::Ref<gw::SceneObject>> slots_;
  std::vector<bool> slots_before_;
  std::vector<gw::Ref<gw::SceneObject>> load_;
  std::vector<gw::Ref<gw::SceneObject>> seen_targets_;

  Job job_ = Job::None;
  Phase phase_ = Phase::Drive;
  gw::Ref<gw::SceneObject> target_;  // the dig spot, tree, drop place or rock chunk
  gw::Ref<gw::SceneObject> rock_;    // the chunk's rock (drilling)
  glm::vec3 planned_at_{0.0f};       // the aim point the path was planned for
  float reach_ = 6.5f;               // planned distance from the aim point
  float reach_shift_ = 0.0f;         // nearer or farther after failed tries
  int attempts_ = 0;
  Pose pose_;
  double phase_started_ = 0;
  double last_drop_ = -100;
  std::vector<glm::vec2> path_;
  std::size_t next_waypoint_ = 0;
  glm::vec2 progress_at_{0.0f};  // where the machine was when it last made headway
  double progress_time_ = 0;
  std::vector<std::pair<gw::Ref<gw::SceneObject>, double>> resting_;  // targets left alone a while
};
