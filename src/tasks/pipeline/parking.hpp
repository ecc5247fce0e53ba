#pragma once
// A parking place of the first two pipeline levels: a highlighted marker with a box-shaped
// trigger volume. The first contact of the machine it waits for hides the marker, switches its
// own box collider off (so the place fires once), drives the machine off, holds its rigid body
// and puts it at Pos / Rot; then the next hand-over step runs.
//
//   "Excavator" (the excavator, or the magnet crane of level 2): the collider sits three parent
//     levels below the machine's root (the object with the vehicle controller and rigid body);
//     ExcavNextTask puts the worker on foot.
//   "Buldozer": the collider sits two levels below the root; BulNextTask plays the cut-scene in
//     which the bulldozer's arm lifts the worker in its hand, then shows the work button.
//
// The excavator's place uses the fields from RuntimeInstr to WorkerIndicator, the bulldozer's
// place Pos, Rot and those from pivot to WorkBtn.
//
// The objective line: while the place waits it is the target, with `waiting_text` as the line's
// words (empty: the last instruction stays on the line); once the work button it showed is up,
// the line says `work_text`. Neither is an instruction pop-up.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class Parking final : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> RuntimeInstr;          // carries the instruction pop-up
  glm::vec3 Pos{0.0f};                            // parked vehicle's local position, m
  glm::vec3 Rot{0.0f};                            // parked vehicle's local Euler angles, degrees
  gw::Ref<gw::SceneObject> ExcCtrl;               // arm control panel
  gw::Ref<gw::SceneObject> WorkerCtrl;            // worker's on-foot control panel
  gw::Ref<gw::SceneObject> VehicleCtrl;           // driving control panel
  gw::Ref<gw::SceneObject> PlayerSurvivalCollid;  // on only while the worker walks, level 1
  gw::Ref<gw::SceneObject> Worker;                // the walking worker, tagged "Player"
  gw::Ref<gw::SceneObject> WorkerCam;             // worker's follow camera
  gw::Ref<gw::SceneObject> ExcavCam;              // parked machine's follow camera
  gw::Ref<gw::SceneObject> WorkerIndicator;       // shows the worker where to go
  gw::Ref<gw::SceneObject> pivot;                 // bulldozer's arm pivot (level-2 cut-scene)
  gw::Ref<gw::SceneObject> piston;                // bulldozer's piston
  gw::Ref<gw::SceneObject> hand;                  // bulldozer's hand
  gw::Ref<gw::SceneObject> AnimCam;               // cut-scene camera
  gw::Ref<gw::SceneObject> BuldCam;               // bulldozer's follow camera
  gw::Ref<gw::SceneObject> WorkBtn;               // on-screen work button
  std::string waiting_text;                       // the objective line while the place waits
  std::string work_text;                          // and once the work button is up

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

  void ExcavNextTask();
  void BulNextTask();

private:
  // One tween of the cut-scene: a local position or local rotation of `target` to `to`.
  struct Shot {
    gw::Ref<gw::SceneObject> target;
    bool rotation;
    glm::vec3 to;
  };
  bool park(gw::SceneObject& touching, int levels);
  void play_shots(std::vector<Shot> shots, std::size_t next);
};
