/*
 * Describes Voice's clip, pitch and gain to the type system, with hints for ranges.
 */
#include "platform/audio/voice.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Voice, [](TypeBuilder<Voice>& t) {
  t.field("clip", &Voice::clip);
  t.field("pitch", &Voice::pitch).hint("playback rate, 0.25..4");
  t.field("gain", &Voice::gain).hint("0..1");
});

}  // namespace gw
