#include "platform/audio/audio_source.hpp"

#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

void AudioSource::play() {
  playing_ = true;
  ++plays_;
  trace::event("sound", {{"clip", clip}});
}

GW_COMPONENT(AudioSource, [](TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume).hint("0..1");
  t.field("loop", &AudioSource::loop);
});

}  // namespace gw
