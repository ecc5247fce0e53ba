/*
 * Records play requests as a flag and a count, which the mixer acts on later.
 */
#include "platform/audio/audio_source.hpp"

#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

void AudioSource::play() {
  playing_ = true;
  // The count shows the mixer a repeated request while playing_ is already true.
  ++plays_;
  trace::event("sound", {{"clip", clip}});
}

void AudioSource::on_enable() {
  if (play_on_enable && !clip.empty()) play();
}

GW_COMPONENT(AudioSource, [](TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume).hint("0..1");
  t.field("loop", &AudioSource::loop);
  t.field("music", &AudioSource::music).optional();
  t.field("play_on_enable", &AudioSource::play_on_enable);
});

}  // namespace gw
