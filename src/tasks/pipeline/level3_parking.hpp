#pragma once
// The van's parking place at the colonial house (level 3), and the hammer cut-scene that
// follows. The van ("Van", collider two levels below its root) is parked at the place's world
// pose; 2 s later the worker gets off. The worker ("Player") walking into the place starts the
// cut-scene with the hammer button. Three presses strike; the fourth knocks the old pipe loose:
// it falls, the water leaks, the screen fades, the worker is back on foot, the new pipe in the
// van becomes pickable ("Take the pipe from van") and the van's rear doors swing open.
//
// The van's contact switches the place's box collider off, so the worker needs a second trigger
// volume on the place object itself (a sphere or capsule collider). Both arrivals act once: the
// van's bodies and the worker switched back on after the cut-scene both stand inside that
// volume and would otherwise start the parking or the cut-scene again.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class Level3Parking : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> VanCam;           // the van's follow camera
  gw::Ref<gw::SceneObject> Worker;           // the walking worker
  gw::Ref<gw::SceneObject> WorkerCam;        // the worker's follow camera
  gw::Ref<gw::SceneObject> WorkerIndicator;  // shows the worker where to go
  gw::Ref<gw::SceneObject> AnimCam;          // the cut-scene camera
  gw::Ref<gw::SceneObject> HammerWorker;     // the hammering figure, with an animator
  gw::Ref<gw::SceneObject> Pipe;             // the broken pipe, kinematic until knocked loose
  gw::Ref<gw::SceneObject> HammerBtn;        // the on-screen hammer button
  gw::Ref<gw::SceneObject> Water;            // leaks once the pipe is loose
  gw::Ref<gw::SceneObject> fader;            // carries the screen fader
  gw::Ref<gw::SceneObject> LDoor;            // the van's left rear door
  gw::Ref<gw::SceneObject> RDoor;            // the van's right rear door
  gw::Ref<gw::SceneObject> VanPipe;          // the new pipe in the van
  gw::Ref<gw::SceneObject> RuntimeInstr;     // carries the instruction pop-up
  gw::Ref<gw::SceneObject> VehicleCtrls;     // the driving control panel
  gw::Ref<gw::SceneObject> WorkerCtrls;      // the worker's on-foot control panel
  int hitcounter = 0;                        // hammer blows so far

  void on_start() override;
  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

  void Work();  // the hammer button

private:
  void van_arrived(gw::SceneObject& touching);
  void worker_arrived();
  gw::Sequence worker_gets_off();
  gw::Sequence after_work();
  bool van_parked_ = false;
  bool worker_arrived_ = false;
};
