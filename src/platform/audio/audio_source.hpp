#pragma once
// A source of sound on an object: a clip (a sound file name under assets/sounds) and play
// requests. The mixer plays what is requested and holds everything while audio is paused.
//
// A looping clip plays until stop(), or until its object is turned off or destroyed; a clip
// played once plays to its end even if its object goes (a button's click outlives the scene it
// leaves). With play_on_enable the source plays each time its object comes on.

#include <cstdint>
#include <string>

#include "platform/core/component.hpp"

namespace gw {

class AudioSource : public Component {
public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  bool play_on_enable = false;
  bool music = false;  // its volume follows the music volume; else the effects volume

  void play();
  void stop() { playing_ = false; }
  bool playing() const { return playing_; }
  std::uint32_t plays() const { return plays_; }  // how often play() was asked, for the mixer
  // The mixer: the clip has played to its end.
  void finished() { playing_ = false; }

  void on_enable() override;

private:
  bool playing_ = false;
  std::uint32_t plays_ = 0;
};

}  // namespace gw
