#pragma once
// Fades the screen in and back out through the "FadeIN" and "FadeOut" parameters of the
// animation state machine on the same object. The reversal waits in game time.

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class Fader : public gw::Component {
public:
  void FadeMe(int time);
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence reverse_after(int seconds);
};
