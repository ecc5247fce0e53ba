#pragma once
// The hydrant that the magnet picker carries to its place (level 5). The magnet ("Magnet")
// takes it under the magnet's parent, and its marker (child 0) goes; once it hangs, the
// destination marker comes on. The place ("PipePlace") takes it at the place's own origin, and
// 5 s of game time after it has turned into place the level is complete. No carried state: a
// magnet contact before the place repeats the pick-up.

#include <glm/glm.hpp>

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class HydrantPick final : public gw::Component, public ObjectiveSource {
public:
  glm::vec3 HPos{0.0f};                // m, local to the magnet's parent while carried
  glm::vec3 HRot{0.0f};                // degrees, likewise
  gw::Ref<gw::SceneObject> Indicator;  // the destination marker

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompleteMyLevel();
  // Child 0 is removed at the first pick-up only: a repeated magnet contact would otherwise
  // strip the hydrant of a further part each time.
  bool marker_removed_ = false;
};
