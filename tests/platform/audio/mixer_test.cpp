// Sounds through SDL2_mixer on SDL's dummy audio driver (no sound card needed): what plays,
// what pausing holds, and a game that runs on without any sound device.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "test_support.hpp"

namespace {

// Runs a Mixer as a system of a real engine and checks it from two sides: which channel it gives a
// source, and what SDL_mixer says that channel is doing. Requests made on a source are checked
// only after a frame has run, since that is when the mixer acts on them. The pause state belongs
// to the static Audio calls and outlives any one engine, so it is reset both before and after each
// test. The mixer is taken out of the engine before either is destroyed.
class Sound : public testing::Test {
protected:
  void SetUp() override {
    // Has to come before the Mixer is made, because SDL reads this variable when it opens audio.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    gw::Audio::resume_all();
    mixer_ = std::make_unique<gw::Mixer>(engine_);
    if (!mixer_->has_device()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    engine_.add_system(mixer_.get());
    ASSERT_TRUE(engine_.load_scene_json(R"({"objects": [
        {"name": "Machine", "components": [{"type": "AudioSource", "clip": "engine_hum", "loop": true, "play_on_enable": true}]},
        {"name": "Bucket", "components": [{"type": "AudioSource", "clip": "dig"}]},
        {"name": "Radio", "components": [{"type": "AudioSource", "clip": "no_such_clip"}]}]})"));
    engine_.frame(gw::test::kFrame);
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test, and in that case the mixer was never added
    // to the engine.
    if (mixer_ && mixer_->has_device()) engine_.remove_system(mixer_.get());
    gw::Audio::resume_all();
  }
  gw::AudioSource& source(const char* path) { return *engine_.find_path(path)->get_component<gw::AudioSource>(); }
  std::optional<int> channel(const char* path) { return mixer_->channel_of(source(path)); }

  // Members are destroyed in reverse order: the mixer goes before the engine it was built on, and
  // the log capture goes last.
  gw::log::Capture log_;
  gw::Engine engine_;
  std::unique_ptr<gw::Mixer> mixer_;
};

TEST_F(Sound, APlayRequestStartsItsClipAndALoopStopsWithItsObject) {
  ASSERT_TRUE(channel("/Machine")) << "played when its object came on";
  EXPECT_TRUE(Mix_Playing(*channel("/Machine")));
  EXPECT_FALSE(channel("/Bucket")) << "nothing asked yet";
  source("/Bucket").play();
  engine_.frame(gw::test::kFrame);
  ASSERT_TRUE(channel("/Bucket"));
  EXPECT_NE(*channel("/Bucket"), *channel("/Machine"));
  // The number is kept because the source has no channel once it stops, while SDL_mixer can still
  // be asked about it directly.
  const int hum = *channel("/Machine");
  engine_.find_path("/Machine")->set_active(false);
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(channel("/Machine"));
  EXPECT_FALSE(Mix_Playing(hum));
  engine_.find_path("/Machine")->set_active(true);
  engine_.frame(gw::test::kFrame);
  EXPECT_TRUE(channel("/Machine")) << "back on, it plays again";
  source("/Machine").stop();
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(channel("/Machine"));
}

TEST_F(Sound, PausingHoldsEverySoundEvenOnesStartedDuringThePause) {
  const int hum = *channel("/Machine");
  gw::Audio::pause_all();
  // Asked for while everything is paused: the clip still gets its channel on the next frame, but
  // the channel must be held like the others.
  source("/Bucket").play();
  engine_.frame(gw::test::kFrame);
  ASSERT_TRUE(channel("/Bucket"));
  EXPECT_TRUE(mixer_->channel_paused(hum));
  EXPECT_TRUE(mixer_->channel_paused(*channel("/Bucket")));
  gw::Audio::resume_all();
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(mixer_->channel_paused(hum));
  EXPECT_FALSE(mixer_->channel_paused(*channel("/Bucket")));
}

TEST_F(Sound, AOneShotPlaysOnWhenItsObjectIsDestroyedButALoopDoesNot) {
  source("/Bucket").play();
  engine_.frame(gw::test::kFrame);
  // Both numbers are read now, since the sources are gone once their objects are destroyed.
  const int dig = *channel("/Bucket"), hum = *channel("/Machine");
  engine_.destroy(*engine_.find_path("/Bucket"));
  engine_.destroy(*engine_.find_path("/Machine"));
  engine_.frame(gw::test::kFrame);
  engine_.frame(gw::test::kFrame);
  EXPECT_TRUE(Mix_Playing(dig)) << "a click outlives the scene it leaves";
  EXPECT_FALSE(Mix_Playing(hum));
}

TEST_F(Sound, AFinishedClipFreesItsSourceAndAMissingOneIsSaidOnce) {
  source("/Radio").play();
  source("/Radio").play();
  engine_.frame(gw::test::kFrame);
  // A third request, in a later frame, so the missing clip must be remembered between frames and
  // not just within one.
  source("/Radio").play();
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(channel("/Radio"));
  int said = 0;
  for (const auto& l : log_.lines()) said += l.find("no_such_clip") != std::string::npos;
  EXPECT_EQ(said, 1);
  source("/Bucket").play();
  engine_.frame(gw::test::kFrame);
  const int dig = *channel("/Bucket");
  // Halting the channel behind the mixer's back leaves it to notice on the next frame that the
  // sound has ended and to free the source.
  Mix_HaltChannel(dig);  // as if its 1.2 s were over
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(channel("/Bucket"));
  EXPECT_FALSE(source("/Bucket").playing());
}

TEST(NoSound, WithoutADeviceTheGameRunsOnAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  gw::log::Capture log;
  gw::Engine engine;
  {
    gw::Mixer mixer(engine);
    EXPECT_FALSE(mixer.has_device());
    engine.add_system(&mixer);
    ASSERT_TRUE(engine.load_scene_json(
        R"({"objects": [{"name": "M", "components": [{"type": "AudioSource", "clip": "click", "play_on_enable": true}]}]})"));
    gw::test::run_for(engine, 0.5);
    // Half a second at 60 frames a second: none was lost or held up for want of a device.
    EXPECT_EQ(engine.time().frame_count(), 30u);
    engine.remove_system(&mixer);
  }
  int said = 0;
  // rfind with position 0 can match only at the start of the line, so this counts lines with that
  // prefix.
  for (const auto& l : log.lines()) said += l.rfind("audio: no sound device (", 0) == 0;
  EXPECT_EQ(said, 1);
  // The environment belongs to the whole process, so the working driver is put back for tests that
  // run later.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
