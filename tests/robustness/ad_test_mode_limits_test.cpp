// The stand-in networks' times from the ad settings' test mode, at values no one would write
// but a broken file can hold: a video said to play 1e20 s made the countdown convert that to
// an int, which is undefined behaviour ("Ad ends in -2147483648 s" here).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/adnet/adnet_fixture.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/text.hpp"

class AdTestModeLimits : public gw::test::AdnetFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(AdTestModeLimits, AVideoOfAbsurdLengthCountsDownFromADay) {
  std::ofstream(settings_path()) << R"({"testMode": {"admob": {"load_seconds": 0.1, "show_seconds": )" << GetParam()
                                 << "}}}";
  auto v = gw::adnet::RewardBasedVideoAd::Instance();
  v->LoadAd({}, "unit");
  run(0.2);
  ASSERT_TRUE(v->IsLoaded());
  v->Show();
  frame();
  const auto shown = screens("AdMob", "rewarded video");
  ASSERT_EQ(shown.size(), 1u);
  const gw::SceneObject* countdown = shown[0]->object().find_child("Countdown");
  ASSERT_TRUE(countdown);
  EXPECT_EQ(countdown->get_component<gw::Text>()->text, "Ad ends in 86400 s");
  EXPECT_NEAR(shown[0]->seconds_left(), 86400.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AdTestModeLimits, ::testing::Values("1e20", "1.7e308"));
