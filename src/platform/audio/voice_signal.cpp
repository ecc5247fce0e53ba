/*
 * Mixes a looping mono clip into 16-bit output at a rate that may change while it plays. aim() and
 * fade_out() only store targets in atomics; add_to() reads them once per block and glides its own
 * pitch and gain towards them, so the playing state needs no lock.
 */
#include "platform/audio/voice_signal.hpp"

#include <algorithm>
#include <cmath>

namespace gw {
namespace {
float glide_share(float seconds, int rate) {
  // At 0.04 s and 48000 samples a second the share is about 1/1920, which closes some 63% of the
  // gap in 0.04 s.
  return 1.0f - std::exp(-1.0f / (seconds * static_cast<float>(std::max(rate, 1))));
}
}  // namespace

VoiceSignal::VoiceSignal(std::vector<float> clip, int rate)
    : clip_(std::move(clip)), pitch_step_(glide_share(kPitchGlide, rate)), gain_step_(glide_share(kGainGlide, rate)) {}

void VoiceSignal::aim(float pitch, float gain) {
  want_pitch_.store(std::clamp(pitch, kMinPitch, kMaxPitch), std::memory_order_relaxed);
  want_gain_.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
  // Release pairs with the acquire in add_to(): a block that sees the flag also sees the first
  // targets.
  pitch_set_.store(true, std::memory_order_release);
}

void VoiceSignal::add_to(std::int16_t* out, int frames, int channels) {
  if (!pitch_set_.load(std::memory_order_acquire)) return;  // nothing asked yet: silence
  const float want_pitch = want_pitch_.load(std::memory_order_relaxed);
  const float want_gain = want_gain_.load(std::memory_order_relaxed);
  if (!aimed_) {
    pitch_ = want_pitch;
    aimed_ = true;
  }
  const auto n = static_cast<double>(clip_.size());
  for (int f = 0; f < frames; ++f) {
    pitch_ += (want_pitch - pitch_) * pitch_step_;
    gain_ += (want_gain - gain_) * gain_step_;
    if (clip_.empty()) continue;
    const auto i = static_cast<std::size_t>(pos_);
    const std::size_t j = i + 1 < clip_.size() ? i + 1 : 0;  // the end flows into the start
    const auto frac = static_cast<float>(pos_ - static_cast<double>(i));
    const float v = (clip_[i] + (clip_[j] - clip_[i]) * frac) * gain_ * 32767.0f;
    for (int c = 0; c < channels; ++c) {
      std::int16_t& s =
          out[static_cast<std::size_t>(f) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      s = static_cast<std::int16_t>(std::lround(std::clamp(static_cast<float>(s) + v, -32768.0f, 32767.0f)));
    }
    // At pitch 4 a clip of 3 samples can be passed twice in one step, hence a loop.
    pos_ += static_cast<double>(pitch_);
    while (pos_ >= n) pos_ -= n;
  }
  gain_now_.store(gain_, std::memory_order_relaxed);
}

}  // namespace gw
