#pragma once
// An on-screen joystick: drag from its centre and two named axes follow the finger, right and
// up positive. Each axis reaches full deflection (exactly 1) once the finger is `radius` away
// along it; the axes are limited separately, not to a circle, so a diagonal push gives full
// deflection on both (a machine's joint moves only at full deflection). Inside the dead zone an
// axis reads 0, and it rises from there to 1 at the radius.
//
// The optional `knob` (a child with a RectTransform) is moved with the finger, no further than
// the radius from the centre. Released or hidden, it springs back and the axes read 0.

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Joystick : public Component {
public:
  std::string horizontal_axis;  // the named Input axes it sets; empty: not fed
  std::string vertical_axis;
  float radius = 80.0f;    // reference px from the centre to full deflection
  float dead_zone = 0.1f;  // fraction of the radius that reads 0
  Ref<SceneObject> knob;

  // The finger is `from_centre` reference px from the centre (y down, as on the screen).
  void drag(glm::vec2 from_centre);
  void release();
  glm::vec2 value() const { return value_; }  // x right, y up; -1..1 each
  bool dragged() const { return dragged_; }

  void on_create() override;  // its axes are ones a control sets
  void on_disable() override { release(); }

private:
  void move_knob(glm::vec2 to);
  glm::vec2 value_{0.0f};
  bool dragged_ = false;
  std::string source_;
};

}  // namespace gw
