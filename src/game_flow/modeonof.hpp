#pragma once
// The mode choice of the excavator career: opens the mode buttons as the player progresses
// (a mode is open when its first level is), and tells which mode to finish first when a
// locked one is tapped. The object carrying it is the mode-selection panel.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Button;
class SceneObject;
}  // namespace gw

class modeonof : public gw::Component {
public:
  gw::Ref<gw::SceneObject> fivelevel;     // level buttons 1-5
  gw::Ref<gw::SceneObject> tenlevel;      // 6-10
  gw::Ref<gw::SceneObject> fifteenlevel;  // 11-15
  gw::Ref<gw::SceneObject> twentylevel;   // 16-20
  gw::Ref<gw::Button> one, two, three, four;
  gw::Ref<gw::SceneObject> btn1lock, btn2lock, btn3lock;  // over the buttons of modes 2, 3, 4
  gw::Ref<gw::SceneObject> run;                           // carries the instruction pop-up

  void on_create() override;
  void on_frame() override;

  void btn1();
  void btn2();
  void btn3();
  void btn4();
  void btnlock1();
  void btnlock2();
  void btnlock3();

private:
  void show(const char* message);
};
