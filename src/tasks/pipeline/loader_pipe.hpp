#pragma once
// The pipe that the magnet picker lifts off the parked loader (level 4). The magnet ("Magnet")
// takes it under the magnet's parent and, once it hangs, the destination trigger comes on; the
// place between the buildings ("PipePlace") takes it at the place's own pose (read at that
// moment), the cut-scene camera replaces the picker's, and 3 s of game time after the pipe has
// turned into place the level is complete. No carried state: a magnet contact before the place
// repeats the pick-up.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class LoaderPipe final : public gw::Component {
public:
  glm::vec3 MPos{0.0f};                // m, local to the magnet's parent while carried
  glm::vec3 MRot{0.0f};                // degrees, likewise
  gw::Ref<gw::SceneObject> Detector;   // the destination trigger
  gw::Ref<gw::SceneObject> PickerCam;  // the magnet picker's camera
  gw::Ref<gw::SceneObject> AnimCam;    // the cut-scene camera

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence CompleteMyLevel();
};
