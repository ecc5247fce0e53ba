#pragma once
// The instruction pop-up: one line of text that tells the player the next task. The object
// carries the background image; its first child carries the text. ShowInst shows at once and
// hides after the given seconds of real time, so it closes on time even while the game is
// paused. There is no queue: each call closes the pop-up at its own time, but only the text it
// opened: once a later call has put up a new text, the earlier call's close leaves it alone, so
// a message is never cut short by the close meant for the one before it.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class RunTimeInst : public gw::Component {
public:
  void ShowInst(const std::string& Inst, int time);
  void check(gw::SceneCheck& out) const override;

  // The text shown last, kept after the pop-up has closed (the objective line carries it).
  const std::string& last_text() const { return last_; }

private:
  gw::Sequence hide_after(int seconds, unsigned shown);

  std::string last_;
  unsigned shown_ = 0;  // texts put up so far; each close knows which one it is for
};
