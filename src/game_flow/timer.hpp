#pragma once
// A level's countdown: the seconds left, shown once a second of game time, and the level failed
// through the game manager when they have run out. The display's parent object is switched on
// at scene start. After zero every tick shows "0" and asks for the game over again, which the
// game manager ignores after the first.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Text;
}

class Timer : public gw::Component {
public:
  static constexpr float kTickSeconds = 1;  // game time between ticks, and before the first

  int time = 0;               // seconds left; the starting value is the scene's
  gw::Ref<gw::Text> timeTxt;  // shows the seconds left; its parent is the timer display

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void UpdateTime();
};
