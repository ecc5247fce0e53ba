#pragma once
// The sound of one voice, sample by sample: a looping mono clip read at a fractional position,
// so its pitch can change while it plays, under a gain. Pitch and gain are aims: the signal
// glides to them (a few tens of milliseconds), so an aim that jumps never clicks, and the read
// wraps round the clip's end with no gap (a clip made to loop plays without a seam).
//
// The mixer's audio thread renders; the game thread aims. aim() and gain_now() may be called
// from any thread while add_to() runs on another.

#include <atomic>
#include <cstdint>
#include <vector>

namespace gw {

class VoiceSignal {
public:
  static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;
  static constexpr float kPitchGlide = 0.06f;  // s to come most of the way to a new pitch
  static constexpr float kGainGlide = 0.04f;   // s, likewise for the gain

  // `clip` is mono, at `rate` samples per second (the rate it is played at: pitch 1).
  VoiceSignal(std::vector<float> clip, int rate);

  // Pitch held within kMinPitch..kMaxPitch, gain within 0..1. The first aim sets the pitch at
  // once; the gain always starts from silence.
  void aim(float pitch, float gain);
  void fade_out() { want_gain_.store(0.0f, std::memory_order_relaxed); }  // the pitch stays
  // The gain the signal has come to, as of the last block it rendered.
  float gain_now() const { return gain_now_.load(std::memory_order_relaxed); }

  // Adds `frames` frames of the voice to interleaved 16-bit `out` with `channels` channels
  // (every channel the same), clipping at full scale.
  void add_to(std::int16_t* out, int frames, int channels);

private:
  std::vector<float> clip_;
  double pos_ = 0.0;
  float pitch_ = 1.0f, gain_ = 0.0f;  // the audio thread's own
  bool aimed_ = false;
  float pitch_step_, gain_step_;  // the glides' share per sample
  std::atomic<float> want_pitch_{1.0f}, want_gain_{0.0f}, gain_now_{0.0f};
  std::atomic<bool> pitch_set_{false};
};

}  // namespace gw
