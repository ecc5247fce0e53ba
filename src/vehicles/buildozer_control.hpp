#pragma once
// The bulldozer's front attachment: the lifting arm, the hand at its end (a worker can stand
// in it) and the sliding piston rod, from the shared arm axes. Keeps a projector object at a
// reference point.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class AudioSource;
class SceneObject;
}  // namespace gw

class BuildozerControl : public gw::Component {
public:
  gw::Ref<gw::SceneObject> Piston;           // the lifting arm; local X
  gw::Ref<gw::SceneObject> hand;             // local X
  gw::Ref<gw::SceneObject> PistonChild;      // slides along local Y
  float minPiston = 0, maxPiston = 0;        // degrees, against the raw local X (0..360)
  float minPistonPos = 0, maxPistonPos = 0;  // units, against the rod's local Y
  float minHand = 0, maxHand = 0;            // degrees, against the wrapped local X
  int StatePiston = 0, StateHand = 0, StatePistonMov = 0;
  std::string bodyClip;
  gw::Ref<gw::AudioSource> audBody;
  float angle = 0;
  gw::Ref<gw::SceneObject> handObj;
  gw::Ref<gw::SceneObject> objPosition;
  gw::Ref<gw::SceneObject> pickParent;
  gw::Ref<gw::SceneObject> pickObject;
  gw::Ref<gw::SceneObject> projector;  // optional: kept at the position of pos
  gw::Ref<gw::SceneObject> pos;        // optional
  glm::vec3 value{0};                  // arm and hand increment per physics step, degrees

  static constexpr glm::vec3 kRodStep{0.0f, 0.03f, 0.0f};  // units per physics step

  void on_physics_step() override;
};
