#pragma once
// A source of sound on an object: a clip (a sound file name under assets/sounds) and play
// requests. The mixer plays what is requested and holds everything while audio is paused.

#include <cstdint>
#include <string>

#include "platform/core/component.hpp"

namespace gw {

class AudioSource : public Component {
public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;

  void play();
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  std::uint32_t plays() const { return plays_; }  // how often play() was asked, for the mixer

private:
  bool playing_ = false;
  std::uint32_t plays_ = 0;
};

}  // namespace gw
