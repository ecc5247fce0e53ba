#pragma once
// A looping sound whose pitch and gain the game may change every frame (an engine, a pump). It
// plays while its object is on, from the moment the mixer first sees it; the mixer glides to
// each new pitch and gain, so a change never clicks, fades it in when it starts and out when it
// stops (its object turned off or destroyed), and holds it while audio is paused. Its gain is
// scaled by the effects volume.
//
// The clip is assets/sounds/<clip>.wav (or .ogg), as for AudioSource: missing or not a sound,
// it is said once and the voice stays silent.

#include <string>

#include "platform/core/component.hpp"

namespace gw {

class Voice : public Component {
public:
  std::string clip;
  float pitch = 1.0f;  // playback rate: 1 as the clip was made, 2 an octave up; 0.25..4
  float gain = 1.0f;   // 0..1
};

}  // namespace gw
