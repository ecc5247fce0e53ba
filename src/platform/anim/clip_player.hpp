#pragma once
// Plays the AnimationClips of its own object, one at a time, in game time (a paused game holds
// the pose). "once" plays the clip to its last key and holds that pose; "loop" starts it over.
//
// Scripts choose a clip, a wrap mode, and play. play() leaves a clip that is already playing
// alone, so a script may call it every step without freezing the clip on its first key; a clip
// that has finished, or a newly chosen one, starts from its beginning. `rate` runs clips faster
// or slower than they were made (a walk that quickens with the walker; 0 holds the pose).

#include <string>
#include <string_view>

#include "platform/core/component.hpp"

namespace gw {

class AnimationClip;

class ClipPlayer : public Component {
public:
  enum class Wrap { Once, Loop };

  std::string clip;           // the clip play() starts: the name of an AnimationClip on this object
  std::string wrap = "loop";  // "once" or "loop"
  bool play_on_start = false;
  float rate = 1.0f;  // seconds of clip per second of game time; below 0 counts as 0

  void set_clip(std::string_view name) { clip = std::string(name); }
  void set_wrap(Wrap w) { wrap = w == Wrap::Once ? "once" : "loop"; }
  Wrap wrap_mode() const { return wrap == "once" ? Wrap::Once : Wrap::Loop; }
  // Starts `clip` from its beginning unless it is the clip playing now.
  void play();
  // Starts `clip` from its beginning even if it is playing.
  void play_from_start();
  void stop() { playing_.clear(); }
  bool is_playing() const { return !playing_.empty(); }
  const std::string& playing_clip() const { return playing_; }
  float time() const { return time_; }  // seconds into the clip playing (or last played)

  AnimationClip* find_clip(std::string_view name) const;

  void on_start() override;
  void on_frame() override;
  void check(SceneCheck& out) const override;

private:
  std::string playing_;  // empty when stopped
  float time_ = 0.0f;
  bool missing_logged_ = false;  // an unknown clip is said once, not every frame
};

}  // namespace gw
