// The career's real game scene heard through the mixer on SDL's dummy driver: the machine the
// player drives, at full throttle with its arm moving, sits under the music at the game's
// default volumes, and still comes through.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/audio/output_catch.hpp"
#include "platform/input/input.hpp"
#include "tasks/earthworks/career_task_fixture.hpp"
#include "vehicles/engine_sound.hpp"
#include "vehicles/hydraulic_sound.hpp"

namespace {

class SiteMix : public gw::test::CareerTask {
protected:
  void TearDown() override {
    catch_.stop();
    if (mixer_) engine.remove_system(mixer_.get());
    gw::Audio::set_volumes(1.0f, 1.0f);
  }
  gw::test::OutputCatch catch_;
  std::unique_ptr<gw::Mixer> mixer_;
};

TEST_F(SiteMix, TheMachineAtWorkSitsUnderTheMusic) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NO_FATAL_FAILURE(start_real_level("career", 1));
  mixer_ = std::make_unique<gw::Mixer>(engine);
  if (!mixer_->has_device()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
  engine.add_system(mixer_.get());
  catch_.listen();
  constexpr float kMusic = 0.8f, kEffects = 1.0f;  // the settings' defaults
  gw::Audio::set_volumes(kMusic, kEffects);
  for (const char* axis : {"Throttle", "ExcvatorBody", "ExcvatorForeArm"}) engine.input().set_axis("test", axis, 1);
  gw::test::run_for(engine, 0.5);
  const auto& revs = component<EngineSound>("/Machines/Excavator/Sounds").revs;
  const auto& flow = component<HydraulicSound>("/Machines/Excavator/Sounds/Hydraulics").flow;
  ASSERT_EQ(revs, 1.0f);
  ASSERT_GT(flow, 1.0f) << "two joints on their way";

  gw::Audio::set_volumes(0.0f, kEffects);
  engine.frame(gw::test::kFrame);
  const double machine = catch_.level(44100, 44100);  // 0.5 s, after 0.5 s for the glide
  gw::Audio::set_volumes(kMusic, 0.0f);
  engine.frame(gw::test::kFrame);
  const double music = catch_.level(44100, 176400);  // 2 s of the loop
  EXPECT_LT(machine, 0.9 * music) << "the machine drowns the music";
  EXPECT_GT(machine, 0.3 * music) << "the machine is hardly heard";
  EXPECT_GT(music, 0.02 * 32767) << "the music plays";
}

}  // namespace
