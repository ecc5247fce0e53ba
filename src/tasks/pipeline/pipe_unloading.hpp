#pragma once
// One pipe of a chain that the magnet crane unloads into the trench (level 9). The magnet
// ("Magnet") picks the pipe up under the magnet's parent; a free place ("LoaderPlace") takes it
// while it hangs there: the place's marker and trigger go off and the pipe is fitted into the
// place at full scale. Setting a pipe down enables `next`'s box collider and its indicator; the
// pipe marked isLast completes the level 5 s of game time later.

#include <glm/glm.hpp>

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class PipeUnloading : public gw::Component, public ObjectiveSource {
public:
  glm::vec3 LPos{0.0f};                    // m, local to the place once set down
  glm::vec3 LRot{0.0f};                    // degrees, likewise
  gw::Ref<gw::SceneObject> next;           // the next pipe of the chain
  gw::Ref<gw::SceneObject> NextIndicator;  // shows where the next pipe is
  bool isPicked = false;                   // the pipe hangs on the magnet
  bool isLast = false;                     // this pipe ends the chain

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this pipe while it can be lifted, its place while it hangs on the magnet.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompleteMyLevel();
};
