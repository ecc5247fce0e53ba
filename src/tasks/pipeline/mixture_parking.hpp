#pragma once
// One pouring place of the concrete mixer's chain (level 10). The mixer ("Mixture", collider two
// levels below its root) is parked at the place's world pose and held for the 5-second pour
// while the place's child 0 (the poured pile) grows; then it drives again and the next place
// comes on. The last place (isLast) hands over to the road roller instead: the piles to flatten
// and the new surface come on, the roller becomes the player's vehicle, and the whole chain (the
// places' common parent) goes off. 3 s of game time after the roller's cut-scene has ended (the
// piles' parent, with its ChildCounter, is gone) the level is complete.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class MixtureParking : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> Gravel;        // the poured pile: child 0, taken on arrival
  gw::Ref<gw::SceneObject> Particles;     // the pouring effect
  gw::Ref<gw::SceneObject> Next;          // the next place of the chain, off until this one is done
  gw::Ref<gw::SceneObject> GravelParent;  // the piles the roller flattens (ChildCounter)
  gw::Ref<gw::SceneObject> Surface;       // the new road surface
  gw::Ref<gw::SceneObject> Roller;        // the road roller
  gw::Ref<gw::SceneObject> RollerCam;     // its follow camera
  gw::Ref<gw::SceneObject> Mixture;       // the concrete mixer
  gw::Ref<gw::SceneObject> MixtureCam;    // its follow camera
  gw::Ref<gw::SceneObject> vehicleCtrls;  // the driving control panel
  gw::Ref<gw::SceneObject> RollerCtrls;   // the roller's control panel
  bool isLast = false;                    // this place ends the chain

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

  void NextTask();  // the roller's turn

private:
  void poured();
  gw::Ref<gw::SceneObject> vehicle_;  // the mixer parked here, for the end of the pour
};
