#pragma once
// The instruction pop-up: one line of text that tells the player the next task. The object
// carries the background image; its first child carries the text. ShowInst shows at once and
// hides after the given seconds of real time, so it closes on time even while the game is
// paused. There is no queue: each call closes the pop-up at its own time.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class RunTimeInst : public gw::Component {
public:
  void ShowInst(const std::string& Inst, int time);
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence hide_after(int seconds);
};
