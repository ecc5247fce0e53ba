#pragma once
// The magnet picker's single arm, from the shared "ExcvatorArm" axis.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class MagneticpickerControl : public gw::Component {
public:
  int StatePiston = 0;
  gw::Ref<gw::SceneObject> Piston;     // the magnet arm; local X
  float minPiston = 0, maxPiston = 0;  // degrees, against the raw local X (0..360)
  float angle = 0;
  glm::vec3 value{0};  // degrees per physics step

  void on_physics_step() override;
};
