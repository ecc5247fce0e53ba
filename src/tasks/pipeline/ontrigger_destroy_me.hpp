#pragma once
// A one-shot site trigger of level 2: when the player's machine ("Excavator", the magnet crane)
// first enters it, the pipe instruction shows for 4 s and the trigger removes itself. In other
// levels, and for other tags, it does nothing and stays.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class OntriggerDestroyMe : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> RuntimeInstr;  // carries the instruction pop-up

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  // The trigger is removed only at the end of the frame; a second collider of the same machine
  // touching in the same step is not a second arrival.
  bool used_ = false;
};
