// A bucket's dust while it is on: the puffs rise and swell from where the scene put them and thin
// away one after another, so that some dust always shows; the dirt drops from the bucket; off
// again, everything is back where it was; on the low quality a cloud shows half its puffs.
#include "vehicles/dust_puff.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/render_test_support.hpp"
#include "platform/render/renderer.hpp"
#include "test_support.hpp"

namespace {

constexpr const char* kScene = R"({"objects": [{"name": "Dust", "active": false, "position": [0, 2, 0], "children": [
  {"name": "Puffs", "components": [{"type": "DustPuff", "seconds": 1.0, "rise": 2.0, "swell": 2.0}], "children": [
    {"name": "A", "position": [0, 0.3, 0.6], "scale": [1, 1, 1]},
    {"name": "B", "position": [0.7, 0, 0.2], "scale": [2, 2, 2]},
    {"name": "C", "position": [-0.6, 0.2, 0.9], "scale": [1, 1, 1]}]},
  {"name": "Dirt", "components": [{"type": "DustPuff", "fall": true, "seconds": 0.5}], "children": [
    {"name": "Clod", "position": [0, 0, 0.5], "scale": [0.2, 0.2, 0.2]}]}]}]})";

TEST(DustPuff, PuffsRiseSwellAndThinAwayInTurnWhileTheDustIsOn) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(kScene));
  gw::SceneObject& a = *e.find_path("/Dust/Puffs/A");
  e.frame(gw::test::kFrame);
  EXPECT_EQ(a.transform().local_position(), glm::vec3(0, 0.3f, 0.6f)) << "still while the dust is off";

  e.find_path("/Dust")->set_active(true);
  float highest = 0.0f, largest = 0.0f, smallest = 10.0f;
  int frames_without_dust = 0;
  for (int f = 0; f < 120; ++f) {  // two lives
    e.frame(gw::test::kFrame);
    highest = std::max(highest, a.transform().local_position().y - 0.3f);
    largest = std::max(largest, a.transform().local_scale().x);
    smallest = std::min(smallest, a.transform().local_scale().x);
    float shown = 0.0f;
    for (const char* p : {"/Dust/Puffs/A", "/Dust/Puffs/B", "/Dust/Puffs/C"})
      shown = std::max(shown, e.find_path(p)->transform().local_scale().x);
    if (shown < 0.3f) ++frames_without_dust;
    EXPECT_FLOAT_EQ(a.transform().local_position().x, 0.0f) << "straight up";
  }
  EXPECT_GT(highest, 1.6f) << "rises most of its 2 m";
  EXPECT_LE(highest, 2.0f);
  EXPECT_GT(largest, 1.4f) << "swells";
  EXPECT_LT(smallest, 0.1f) << "thins away at the end of its life";
  EXPECT_EQ(frames_without_dust, 0) << "one puff after another";

  e.find_path("/Dust")->set_active(false);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(a.transform().local_position(), glm::vec3(0, 0.3f, 0.6f));
  EXPECT_EQ(e.find_path("/Dust/Puffs/B")->transform().local_scale(), glm::vec3(2.0f)) << "back as the scene put it";
}

TEST(DustPuff, DirtDropsFromTheBucketUnderGravityAndStartsAgain) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(kScene));
  e.find_path("/Dust")->set_active(true);
  gw::SceneObject& clod = *e.find_path("/Dust/Dirt/Clod");
  double t = 0.0;
  float lowest = 0.0f;
  for (int f = 0; f < 24; ++f) {  // 0.4 s: within the first drop
    e.frame(gw::test::kFrame);
    t += gw::test::kFrame;
    const float y = clod.transform().local_position().y;
    lowest = std::min(lowest, y);
    EXPECT_NEAR(y, -0.5f * 9.81f * static_cast<float>(t * t), 0.05f) << "at " << t << " s";
  }
  for (int f = 0; f < 12; ++f) e.frame(gw::test::kFrame);  // past 0.5 s: a new clod at the bucket
  EXPECT_GT(clod.transform().local_position().y, lowest + 0.5f);
  EXPECT_EQ(clod.transform().local_scale(), glm::vec3(0.2f));
}

// The quality of the 3D view sets how many puffs a cloud shows: every one but on low, where every
// other one stays hidden while the dust is on; switched off, they are all there again.
TEST(DustPuff, OnLowQualityEveryOtherPuffStaysHidden) {
  std::string error;
  auto window = gw::test::open_test_window(&error, 320, 180);
  if (!window) GTEST_SKIP() << "no offscreen OpenGL context: " << error;
  gw::Renderer renderer(*window);
  struct Case {
    gw::Renderer::Quality quality;
    int shown;  // of the three puffs
  };
  const Case cases[] = {
      {gw::Renderer::Quality::Low, 2}, {gw::Renderer::Quality::Medium, 3}, {gw::Renderer::Quality::High, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(gw::Renderer::quality_name(c.quality));
    gw::Engine e;
    e.provide(renderer);
    renderer.set_quality(c.quality);
    ASSERT_TRUE(e.load_scene_json(kScene));
    gw::SceneObject& puffs = *e.find_path("/Dust/Puffs");
    auto shown = [&] {
      int n = 0;
      for (const auto& p : puffs.children()) n += p->active_in_hierarchy() ? 1 : 0;
      return n;
    };
    e.find_path("/Dust")->set_active(true);
    e.frame(gw::test::kFrame);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_TRUE(e.find_path("/Dust/Puffs/A")->active_in_hierarchy()) << "the first puff always shows";
    e.find_path("/Dust")->set_active(false);
    e.frame(gw::test::kFrame);
    for (const auto& p : puffs.children()) EXPECT_TRUE(p->active_self()) << p->name() << " is back";
    e.withdraw(renderer);
  }
}

}  // namespace
