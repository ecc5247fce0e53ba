/*
 * Keeps the clip asked for (`clip`) apart from the one running (playing_), so choosing a name
 * changes nothing until a play call copies it over. Each frame then looks the running clip up by
 * name, advances time_ and samples the pose there. An empty playing_ means stopped, and the last
 * sampled pose is left alone.
 */
#include "platform/anim/clip_player.hpp"

#include <algorithm>
#include <cmath>

#include "platform/anim/animation_clip.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

AnimationClip* ClipPlayer::find_clip(std::string_view name) const {
  for (AnimationClip* c : object().get_components<AnimationClip>())
    if (c->name == name) return c;
  return nullptr;
}

void ClipPlayer::play() {
  // A finished clip has cleared playing_, so asking for it again starts it over.
  if (!playing_.empty() && playing_ == clip) return;
  play_from_start();
}

void ClipPlayer::play_from_start() {
  const AnimationClip* c = find_clip(clip);
  if (!c) {
    if (!missing_logged_) log::write(object().path() + ": ClipPlayer: no clip \"" + clip + "\" to play");
    missing_logged_ = true;
    // Whatever ran before stops too, and is_playing() turns false, so an Animator does not wait
    // for a clip that never began.
    playing_.clear();
    return;
  }
  playing_ = clip;
  time_ = 0.0f;
  c->sample(0.0f);
}

void ClipPlayer::on_start() {
  if (play_on_start) play();
}

void ClipPlayer::on_frame() {
  if (playing_.empty()) return;
  const AnimationClip* c = find_clip(playing_);
  if (!c) {
    playing_.clear();
    return;
  }
  time_ += engine().time().delta() * std::max(rate, 0.0f);
  const float length = c->length();
  if (time_ >= length) {
    // A clip without length ends even when looping, which also keeps zero out of the fmod below.
    if (wrap_mode() == Wrap::Once || length <= 0.0f) {
      time_ = length;
      c->sample(time_);
      playing_.clear();
      return;
    }
    // The overshoot is kept: with a length of 2 s, 2.1 s goes on at 0.1 s.
    time_ = std::fmod(time_, length);
  }
  c->sample(time_);
}

void ClipPlayer::check(SceneCheck& out) const {
  if (wrap != "once" && wrap != "loop") out.problem(*this, "wrap is \"" + wrap + "\": it must be once or loop");
  if (!clip.empty() && !find_clip(clip)) out.problem(*this, "there is no clip \"" + clip + "\" on this object");
}

GW_COMPONENT(ClipPlayer, [](TypeBuilder<ClipPlayer>& t) {
  t.field("clip", &ClipPlayer::clip);
  t.field("wrap", &ClipPlayer::wrap).hint("once or loop");
  t.field("play_on_start", &ClipPlayer::play_on_start);
  t.field("rate", &ClipPlayer::rate).hint("1: as the clip was made");
});

}  // namespace gw
