// The fader on screen: its image follows the fade booleans of the state machine beside it.
#include <gtest/gtest.h>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "test_support.hpp"

// Runs one object holding an Animator, an Image and a FadeImage through a fade in and a fade out:
// the test sets a boolean on the Animator, runs frames, then reads the Image's alpha and
// raycast_target.
TEST(FadeImage, FadesOnRealTimeSoAPauseDoesNotHoldItAndStopsTapsOnlyWhenOpaque) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "Fader", "components": [
      {"type": "Animator"}, {"type": "Image", "alpha": 0, "raycast_target": false}, {"type": "FadeImage", "seconds": 0.5}]}]})"));
  e.frame(gw::test::kFrame);
  auto* image = e.find_path("/Fader")->get_component<gw::Image>();
  auto* states = e.find_path("/Fader")->get_component<gw::Animator>();
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(image->alpha, 0.0f) << "neither boolean set: it stays as it is";
  states->set_bool("FadeIN", true);
  // With game time stopped, a fade counted in game time would leave alpha at 0. 0.25 s of the 0.5
  // s fade gives 0.5.
  e.time().set_time_scale(0);
  gw::test::run_for(e, 0.25);
  EXPECT_NEAR(image->alpha, 0.5f, 0.04f) << "half way in a quarter second of real time";
  EXPECT_FALSE(image->raycast_target);
  // 0.25 + 0.3 s overruns the 0.5 s fade, so alpha has to stop at 1.
  gw::test::run_for(e, 0.3);
  EXPECT_EQ(image->alpha, 1.0f);
  EXPECT_TRUE(image->raycast_target) << "an opaque fader stops taps";
  states->set_bool("FadeIN", false);
  states->set_bool("FadeOut", true);
  gw::test::run_for(e, 0.6);
  EXPECT_EQ(image->alpha, 0.0f);
  EXPECT_FALSE(image->raycast_target);
}
