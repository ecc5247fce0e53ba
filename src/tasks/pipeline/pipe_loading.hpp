#pragma once
// One pipe of a chain that the magnet crane loads onto the loader (level 7). The magnet
// ("Magnet") picks the pipe up under the magnet's parent; a place on the loader ("LoaderPlace")
// takes it while it hangs there. Setting a pipe down enables the box collider of `next`, so the
// pipes can be picked only in chain order (scene data: only the first pipe's collider starts
// enabled). The pipe marked isLast hides the loader place and, 3 s of game time later,
// completes the level.

#include <glm/glm.hpp>

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class PipeLoading : public gw::Component, public ObjectiveSource {
public:
  glm::vec3 LPos{0.0f};           // m, local to the loader place's parent once set down
  glm::vec3 LRot{0.0f};           // degrees, likewise
  gw::Ref<gw::SceneObject> next;  // the next pipe of the chain
  bool isLast = false;            // this pipe ends the chain
  bool isPicked = false;          // the pipe hangs on the magnet

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this pipe while it can be lifted, its place while it hangs on the magnet.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompleteMyLevel();
};
