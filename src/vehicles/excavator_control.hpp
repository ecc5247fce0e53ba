#pragma once
// The excavator's arm: swings the upper structure and pitches the boom and the arm from the
// four arm axes, one increment per physics step, each joint within its own limits. Driving
// the machine is the vehicle controller's job, and only the machine being driven answers.
//
// The bucket turns too where the machine gives it an increment (`handvalue`, about its local X
// within minHand..maxHand, against the wrapped angle); a machine whose tool does not turn (the
// magnet crane) leaves `handvalue` at zero, and the arm panel then hides its BUCKET buttons.
// The digging tasks still set the bucket by tween when it touches a dig spot or dump place.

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
  gw::Ref<gw::SceneObject> body;   // swings about local Y
  gw::Ref<gw::SceneObject> lBow;   // the boom; pitches about local X
  gw::Ref<gw::SceneObject> arm;    // pitches about local X
  gw::Ref<gw::SceneObject> hand;   // the bucket; follows the arm
  float minBody = 0, maxBody = 0;  // degrees, against the wrapped local Y of body
  float minLBow = 0, maxLBow = 0;  // degrees, against the wrapped local X of lBow
  float minArm = 0, maxArm = 0;    // degrees, against the wrapped local X of arm
  float minHand = 0, maxHand = 0;  // degrees, against the wrapped local X of hand
  int StateBody = 0, StateLBow = 0, StateArm = 0, StateHand = 0;
  std::string bodyClip;
  gw::Ref<gw::AudioSource> audBody;
  float angle = 0;         // the angle most recently sampled for a limit test
  glm::vec3 value{0};      // boom and arm increment per physics step, degrees
  glm::vec3 bodyvalue{0};  // swing increment per physics step, degrees
  glm::vec3 handvalue{0};  // bucket increment per physics step, degrees; zero: it does not turn

  bool turns_hand() const { return hand && handvalue != glm::vec3(0.0f); }

  void on_physics_step() override;
};
