#pragma once
// The new pipe that the worker takes out of the van and carries in the hand (level 3). The
// worker ("Player") takes it into `Hand` and holds it ("hold" on the worker's animator); once it
// is in the hand the destination trigger comes on. The pipe place ("PipePlace") takes it: the
// place goes off, the pipe is laid at PPos / PRot beside it, the leaking water stops, and 3 s of
// game time later the level is complete. No carried state: a worker contact before the place
// repeats the pick-up.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class VanPipe final : public gw::Component {
public:
  glm::vec3 HandPos{0.0f};                 // m, local to the hand
  glm::vec3 HandRot{0.0f};                 // degrees, likewise
  glm::vec3 PPos{0.0f};                    // m, local to the place's parent once set down
  glm::vec3 PRot{0.0f};                    // degrees, likewise
  gw::Ref<gw::SceneObject> Hand;           // the worker's hand
  gw::Ref<gw::SceneObject> PlaceDetector;  // the destination trigger
  gw::Ref<gw::SceneObject> Water;          // switched off when the pipe is laid

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompletMyLevel();
};
