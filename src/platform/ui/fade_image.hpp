#pragma once
// Shows a fader's state machine on screen: the Image on the same object rises to full alpha
// while the Animator's "fade in" boolean is set and falls to nothing while the "fade out" one
// is, taking `seconds` of real time for the whole way (so a fade finishes during a pause too).
// A transparent fader lets taps through; an opaque one stops them.

#include <string>

#include "platform/core/component.hpp"

namespace gw {

class FadeImage : public Component {
public:
  std::string fade_in = "FadeIN";    // Animator boolean: fade to opaque
  std::string fade_out = "FadeOut";  // Animator boolean: fade to clear
  float seconds = 0.6f;              // real seconds from clear to opaque

  void on_frame() override;
};

}  // namespace gw
