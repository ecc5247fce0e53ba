#pragma once
// The bulldozer's hand in the first two pipeline levels. When the walking worker (tag "Player")
// steps into it, the worker is shown standing in the hand and the bulldozer becomes the player's
// vehicle, with its camera and the driving panel; then the bulldozer's own parking place comes
// on (Parking in level 1, ParkingL2 in level 2; none in other levels).
//
// The hand's child 0 is the worker standing in it (inactive at start), child 1 the hand's
// marker (active at start).
//
// While the worker walks to it (levels 1 and 2: the on-foot panel is up and the marker shows),
// the hand is the objective's target, so the arrow leads the worker there.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class BuldozerHandMechanim final : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> WorkerCam;             // worker's follow camera
  gw::Ref<gw::SceneObject> Buldozer;              // driven on
  gw::Ref<gw::SceneObject> BuldozerCam;           // bulldozer's follow camera
  gw::Ref<gw::SceneObject> Parking;               // bulldozer's parking place, level 1
  gw::Ref<gw::SceneObject> ParkingL2;             // bulldozer's parking place, level 2
  gw::Ref<gw::SceneObject> WorkerBtns;            // worker's on-foot control panel
  gw::Ref<gw::SceneObject> VehicleControl;        // driving control panel
  gw::Ref<gw::SceneObject> PlayerSurvivalCollid;  // level-1 on-foot collider object

  void on_trigger_enter(gw::Collider& other) override;
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;
};
