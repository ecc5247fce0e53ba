// A voice's signal rendered into a buffer: its pitch and loudness follow what it is aimed at,
// and neither a jump of the aim nor the loop point makes a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/voice_signal.hpp"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A sine of `cycles` whole cycles in `frames` samples: a clip that loops without a seam.
std::vector<float> sine(int frames, int cycles, float amplitude = 0.5f) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    out[static_cast<std::size_t>(i)] =
        amplitude * static_cast<float>(std::sin(2.0 * kPi * cycles * i / static_cast<double>(frames)));
  return out;
}

std::vector<std::int16_t> render(gw::VoiceSignal& s, int frames, int channels = 1) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames * channels), 0);
  s.add_to(out.data(), frames, channels);
  return out;
}

double rms(const std::vector<std::int16_t>& x) {
  double sum = 0;
  for (auto v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

int upward_crossings(const std::vector<std::int16_t>& x) {
  int n = 0;
  for (std::size_t i = 1; i < x.size(); ++i) n += x[i - 1] < 0 && x[i] >= 0;
  return n;
}

int largest_step(const std::vector<std::int16_t>& x) {
  int most = 0;
  for (std::size_t i = 1; i < x.size(); ++i) most = std::max(most, std::abs(x[i] - x[i - 1]));
  return most;
}

TEST(VoiceSignal, PitchSetsTheFrequencyAndGainTheLevel) {
  // A 441 Hz tone: 441 cycles in a second's clip.
  struct Case {
    float pitch, gain;
    double hz;
  };
  const Case cases[] = {{1.0f, 1.0f, 441},
                        {0.5f, 1.0f, 220.5},
                        {2.0f, 0.5f, 882},
                        {1.5f, 0.25f, 661.5},
                        {0.1f, 1.0f, 110.25} /* held at 0.25 */,
                        {9.0f, 1.0f, 1764} /* held at 4 */};
  const double full = 0.5 * 32767.0 / std::sqrt(2.0);  // a 0.5 sine's level at gain 1
  for (const Case& c : cases) {
    gw::VoiceSignal s(sine(kRate, 441), kRate);
    s.aim(c.pitch, c.gain);
    render(s, kRate / 2);  // the gain's fade-in is long over
    const auto second = render(s, kRate);
    EXPECT_NEAR(upward_crossings(second), c.hz, 2.0) << "pitch " << c.pitch;
    EXPECT_NEAR(rms(second), full * std::min(c.gain, 1.0f), full * 0.02) << "gain " << c.gain;
    EXPECT_NEAR(s.gain_now(), c.gain, 1e-3);
  }
}

TEST(VoiceSignal, AJumpOfTheAimGlidesAndTheLoopHasNoSeam) {
  // A short clip, so a few seconds cross its loop point hundreds of times.
  gw::VoiceSignal s(sine(441, 10), kRate);  // 1000 Hz
  EXPECT_EQ(rms(render(s, 256)), 0.0) << "silent until it is aimed";
  s.aim(1.0f, 0.0f);
  render(s, kRate / 10);
  s.aim(3.0f, 1.0f);  // from silence to full at three times the pitch, at once
  const auto jump = render(s, kRate);
  const auto first_ms = std::vector<std::int16_t>(jump.begin(), jump.begin() + kRate / 1000);
  EXPECT_LT(rms(first_ms), 0.5 * 32767 * 0.1) << "the gain glides in rather than jumps";
  // A 0.5 sine at 3000 Hz moves by at most 2 pi f A / rate a sample: a click would be far more.
  const double sine_step = 2 * kPi * 3000 * 0.5 * 32767 / kRate;
  EXPECT_LT(largest_step(jump), sine_step * 1.05);
  s.aim(1.0f, 0.0f);
  const auto drop = render(s, kRate / 2);
  EXPECT_LT(largest_step(drop), sine_step * 1.05);
  EXPECT_LT(s.gain_now(), 1e-3f) << "faded out within half a second";
}

TEST(VoiceSignal, EveryChannelGetsTheVoiceAddedToWhatIsThere) {
  gw::VoiceSignal s(std::vector<float>(100, 0.5f), kRate);
  s.aim(1.0f, 1.0f);
  render(s, kRate / 2, 2);
  std::vector<std::int16_t> out(200, 1000);
  out[7] = 30000;
  s.add_to(out.data(), 100, 2);
  EXPECT_EQ(out[0], 1000 + 16383);
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[7], 32767) << "clipped at full scale, not wrapped";
}

}  // namespace
