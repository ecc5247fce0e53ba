#pragma once
// Hears what SDL_mixer hands the sound device after the mix (on SDL's dummy driver too), for
// tests that look at levels rather than listen: 16-bit samples, every channel counted.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <mutex>

namespace gw::test {

// The output after the mix, as the sound card would get it: its level over a stretch of samples
// that starts a while after it is asked for (so a glide in progress is over).
struct OutputCatch {
  std::mutex m;
  long skip = 0, want = 0, got = 0;
  double sum = 0;
  void listen() { Mix_SetPostMix(post_mix, this); }
  void stop() { Mix_SetPostMix(nullptr, nullptr); }
  static void post_mix(void* self, Uint8* stream, int len) {
    auto& c = *static_cast<OutputCatch*>(self);
    std::lock_guard lock(c.m);
    const auto* s = reinterpret_cast<const std::int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
      if (c.skip > 0) {
        --c.skip;
      } else if (c.got < c.want) {
        c.sum += static_cast<double>(s[i]) * s[i];
        ++c.got;
      }
    }
  }
  // Samples are counted, not time: the dummy device takes them at its own pace.
  double level(long skip_samples, long samples) {
    {
      std::lock_guard lock(m);
      skip = skip_samples, want = samples, got = 0, sum = 0;
    }
    for (int i = 0; i < 4000; ++i) {
      {
        std::lock_guard lock(m);
        if (got >= want) return std::sqrt(sum / static_cast<double>(got));
      }
      SDL_Delay(5);
    }
    ADD_FAILURE() << "the device took no sound";
    return -1;
  }
};

}  // namespace gw::test
