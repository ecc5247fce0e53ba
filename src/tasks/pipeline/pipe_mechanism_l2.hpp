#pragma once
// The pipe that the magnet crane lays at the site in level 2. The magnet ("Magnet") takes it
// under itself and its own collider goes off; the pipe place ("PipePlace") takes it from there:
// the worker is moved next to the laid pipe, the excavator's parking place comes on, and once
// the pipe has turned into place the player is told to park. The pipe keeps no carried state:
// every magnet contact before the place repeats the pick-up.
//
// The place's child 0 (its highlight) is hidden once the pipe lies in it.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class PipeMechanismL2 final : public gw::Component {
public:
  glm::vec3 Mpos{0.0f};                   // m, local to the magnet while carried
  glm::vec3 MRot{0.0f};                   // degrees, likewise
  glm::vec3 PPos{0.0f};                   // m, local to the place's grandparent once set down
  glm::vec3 PRot{0.0f};                   // degrees, likewise
  gw::Ref<gw::SceneObject> Worker;        // moved to the laid pipe
  gw::Ref<gw::SceneObject> ExcParking;    // the excavator's parking place
  gw::Ref<gw::SceneObject> RuntimeInstr;  // carries the instruction pop-up

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;
};
