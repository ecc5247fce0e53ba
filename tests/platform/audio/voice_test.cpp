// Voices through SDL2_mixer on SDL's dummy audio driver: what reaches the output (caught after
// the mix, as the device would get it) follows the voice and the effects volume, a voice fades
// out and lets its channel go, and a file that is not a sound is a log line and silence.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/voice.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/audio/output_catch.hpp"
#include "test_support.hpp"

namespace {

// A mono 16-bit WAV of a 441 Hz sine at half scale, one second: whole cycles, so it loops.
void write_tone(const std::string& path) {
  constexpr std::uint32_t rate = 44100, frames = 44100, bytes = frames * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8 of
  // the data chunk's header make 36, and 36 + 88200 = 88236.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  // The product is worked out in double from the left, so 441 * i cannot overflow an integer. A
  // period is 44100 / 441 = 100 samples, with the peak near 16383 at i = 25.
  for (std::uint32_t i = 0; i < frames; ++i)
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(16383 * std::sin(2 * 3.14159265358979 * 441 * i / rate))));
}

class VoiceOut : public testing::Test {
protected:
  void SetUp() override {
    // SDL reads the driver's name from the environment when it opens audio, so this has to come
    // before the Mixer is made.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    gw::Audio::resume_all();
    gw::Audio::set_volumes(1.0f, 1.0f);
    std::filesystem::create_directories(dir_.path() / "sounds");
    write_tone(dir_ / "sounds/tone.wav");
    std::ofstream(dir_ / "sounds/broken.wav") << "RIFF, but nothing after it that makes a sound";
    engine_.set_assets_dir(dir_.path().string());
    mixer_ = std::make_unique<gw::Mixer>(engine_);
    // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is, which is why it
    // asks about the device again.
    if (!mixer_->has_device()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    engine_.add_system(mixer_.get());
    catch_.listen();
  }
  // Runs before the members are destroyed: the callback must be off the output before catch_ goes,
  // and the engine must drop its pointer before the mixer goes.
  void TearDown() override {
    if (mixer_ && mixer_->has_device()) {
      catch_.stop();
      engine_.remove_system(mixer_.get());
    }
    gw::Audio::set_volumes(1.0f, 1.0f);
  }
  gw::Voice& voice(const char* path) { return *engine_.find_path(path)->get_component<gw::Voice>(); }
  // 17640 samples are 44100 * 2 channels * 0.2 s. No engine frame runs during the wait, so a
  // change needs a frame before its level is asked for.
  double level() { return catch_.level(17640, 17640); }  // skip 0.2 s (stereo), then hear 0.2 s

  gw::test::TempDir dir_{"gw-voice"};
  gw::log::Capture log_;
  gw::Engine engine_;
  std::unique_ptr<gw::Mixer> mixer_;
  gw::test::OutputCatch catch_;
};

TEST_F(VoiceOut, TheOutputFollowsTheVoicesGainAndTheEffectsVolume) {
  ASSERT_TRUE(engine_.load_scene_json(
      R"({"objects": [{"name": "Pump", "components": [{"type": "Voice", "clip": "tone", "gain": 1}]}]})"));
  engine_.frame(gw::test::kFrame);
  ASSERT_TRUE(mixer_->channel_of(voice("/Pump")));
  // The RMS of the tone at gain 1: 16383 / 1.4142 is about 11585, so the 3 % tolerance is about
  // 348 in each case, the silent one too.
  const double full = 16383 / std::sqrt(2.0);
  struct Case {
    float gain, effects, music;
    double level;
  };
  const Case cases[] = {{1.0f, 1.0f, 1.0f, 1.0},
                        {0.5f, 1.0f, 1.0f, 0.5},
                        {1.0f, 0.25f, 1.0f, 0.25},
                        {0.5f, 0.5f, 0.0f, 0.25} /* not the music's volume */,
                        {1.0f, 0.0f, 1.0f, 0.0}};
  for (const Case& c : cases) {
    voice("/Pump").gain = c.gain;
    // The music volume is the first argument here, though the table lists effects first.
    gw::Audio::set_volumes(c.music, c.effects);
    engine_.frame(gw::test::kFrame);
    EXPECT_NEAR(level(), full * c.level, full * 0.03) << "gain " << c.gain << ", effects " << c.effects;
  }
}

TEST_F(VoiceOut, AVoiceTurnedOffFadesAndLetsItsChannelGo) {
  ASSERT_TRUE(engine_.load_scene_json(
      R"({"objects": [{"name": "Pump", "components": [{"type": "Voice", "clip": "tone", "gain": 1}]}]})"));
  engine_.frame(gw::test::kFrame);
  const auto ch = mixer_->channel_of(voice("/Pump"));
  ASSERT_TRUE(ch);
  const double on = level();
  EXPECT_GT(on, 10000.0);
  engine_.find_path("/Pump")->set_active(false);
  // This frame only starts the fade; the channel is let go by a later frame, once the fade has run
  // out.
  engine_.frame(gw::test::kFrame);
  EXPECT_EQ(mixer_->channel_of(voice("/Pump")), ch) << "still fading";
  // Measuring lets the device play on, and the fade has to be over within the 0.2 s that level
  // skips.
  EXPECT_LT(level(), on * 0.01) << "faded out, not cut off";
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(mixer_->channel_of(voice("/Pump")));
  EXPECT_FALSE(Mix_Playing(*ch));
  engine_.find_path("/Pump")->set_active(true);
  engine_.frame(gw::test::kFrame);
  EXPECT_TRUE(mixer_->channel_of(voice("/Pump"))) << "back on, it sounds again";
  EXPECT_NEAR(level(), on, on * 0.03);
  engine_.destroy(*engine_.find_path("/Pump"));
  engine_.frame(gw::test::kFrame);  // gone at the end of this frame
  engine_.frame(gw::test::kFrame);
  EXPECT_LT(level(), on * 0.01) << "destroyed, it fades out too";
}

TEST_F(VoiceOut, AFileThatIsNotASoundIsSaidOnceAndStaysSilent) {
  ASSERT_TRUE(engine_.load_scene_json(R"({"objects": [
      {"name": "A", "components": [{"type": "Voice", "clip": "broken"}]},
      {"name": "B", "components": [{"type": "Voice", "clip": "broken"}]},
      {"name": "C", "components": [{"type": "Voice", "clip": "no_such_clip"}]},
      {"name": "D", "components": [{"type": "AudioSource", "clip": "broken"}]}]})"));
  // A Voice sounds by itself, while an AudioSource has to be told to play.
  engine_.find_path("/D")->get_component<gw::AudioSource>()->play();
  gw::test::run_for(engine_, 0.5);
  EXPECT_FALSE(mixer_->channel_of(*engine_.find_path("/D")->get_component<gw::AudioSource>())) << "nor as a one-shot";
  EXPECT_FALSE(mixer_->channel_of(voice("/A")));
  EXPECT_FALSE(mixer_->channel_of(voice("/B")));
  EXPECT_FALSE(mixer_->channel_of(voice("/C")));
  int broken = 0, missing = 0;
  for (const auto& l : log_.lines()) {
    broken += l.rfind("audio: the clip \"broken\" stays silent (", 0) == 0;
    missing += l.rfind("audio: the clip \"no_such_clip\" stays silent (", 0) == 0;
  }
  // A, B and D all name this clip, yet they make one line between them.
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(level(), 0.0);
  EXPECT_EQ(engine_.time().frame_count(), 30u) << "the game ran on";
}

TEST(NoSoundDevice, VoicesStaySilentAndTheGameRunsOn) {
  // Set before the Mixer is made, so that opening the device fails; the VoiceOut fixture would
  // skip such a run.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  gw::log::Capture log;
  gw::Engine engine;
  {
    gw::Mixer mixer(engine);
    ASSERT_FALSE(mixer.has_device());
    engine.add_system(&mixer);
    ASSERT_TRUE(engine.load_scene_json(
        R"({"objects": [{"name": "Pump", "components": [{"type": "Voice", "clip": "engine_hum", "pitch": 2}]}]})"));
    gw::test::run_for(engine, 0.5);
    EXPECT_EQ(engine.time().frame_count(), 30u);
    EXPECT_FALSE(mixer.channel_of(*engine.find_path("/Pump")->get_component<gw::Voice>()));
    // The engine outlives the mixer, whose scope ends here, so it must give up its pointer first.
    engine.remove_system(&mixer);
  }
  int said = 0;
  for (const auto& l : log.lines()) said += l.rfind("audio: ", 0) == 0;
  EXPECT_EQ(said, 1) << "the missing device, once";
  // The environment belongs to the whole process, so later tests get the dummy driver back.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
