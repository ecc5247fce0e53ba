#pragma once
// The loader's parking place at the site (level 8): the loader ("Loader", collider two levels
// below its root) is held at a fixed pose, whatever the place's own pose is, and 3 s of game
// time later the level is complete. Fires once: the first contact switches the place's box
// collider off.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class Lev8Parking : public gw::Component, public ObjectiveSource {
public:
  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompleteMyLevel();
};
