#pragma once
// Sits on the parent of the roller's gravel piles. In the first frame in which no pile is left
// the roller stops and the cut-scene camera takes over from the roller's camera; 4 s of game time
// later the parent itself is removed.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class ChildCounter : public gw::Component, public ObjectiveSource {
public:
  bool isChildCheck = false;           // the end has begun
  gw::Ref<gw::SceneObject> AnimCam;    // the cut-scene camera
  gw::Ref<gw::SceneObject> RollerCam;  // the roller's follow camera
  gw::Ref<gw::SceneObject> Roller;     // the road roller

  void on_start() override;
  void on_frame() override;
  // "Piles to roll N" while the roller is driven; the target is the nearest pile.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence RollerDone();

  int start_piles_ = 0;  // piles when the level began
};
