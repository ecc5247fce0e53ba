#pragma once
// The excavator's arm: swings the upper structure and pitches the boom and the arm from the
// four arm axes, one increment per physics step, each joint within its own limits. Driving
// the machine is the vehicle controller's job.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class AudioSource;
class SceneObject;
}  // namespace gw

class ExcavatorControl : public gw::Component {
public:
  gw::Ref<gw::SceneObject> body;  // swings about local Y
  gw::Ref<gw::SceneObject> lBow;  // the boom; pitches about local X
  gw::Ref<gw::SceneObject> arm;   // pitches about local X
  gw::Ref<gw::SceneObject> hand;  // the bucket; follows the arm
  float minBody = 0, maxBody = 0;  // degrees, against the wrapped local Y of body
  float minLBow = 0, maxLBow = 0;  // degrees, against the wrapped local X of lBow
  float minArm = 0, maxArm = 0;    // degrees, against the wrapped local X of arm
  float minHand = 0, maxHand = 0;  // degrees; the bucket is not turned by this component
  int StateBody = 0, StateLBow = 0, StateArm = 0, StateHand = 0;
  std::string bodyClip;
  gw::Ref<gw::AudioSource> audBody;
  float angle = 0;          // the angle most recently sampled for a limit test
  glm::vec3 value{0};       // boom and arm increment per physics step, degrees
  glm::vec3 bodyvalue{0};   // swing increment per physics step, degrees

  void on_physics_step() override;
};
