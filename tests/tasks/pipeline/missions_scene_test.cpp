// The mission test scene: a 120-second countdown and the time bomb side by side, wired as a
// game scene would wire them.
#include <fstream>
#include <sstream>

#include "game_test_support.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "tasks/pipeline/mission_ai.hpp"
#include "tasks/pipeline/mission_test_support.hpp"

namespace {

class MissionsScene : public gw::test::GameFixture {
protected:
  // The log is cleared after the first scene has run, so the tests see only what loading and
  // playing Missions writes. The load time is taken before the first frame, so that frame already
  // counts towards the times given to to().
  void SetUp() override {
    GameFixture::SetUp();
    gw::test::start_ads_first(engine, "career");  // the scene is reached from the run's first one
    log.clear();
    std::ifstream in(std::string(GW_ASSETS_DIR) + "/scenes/common/Missions.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(engine.load_scene_json(text.str(), "Missions"));
    loaded_at_ = engine.time().real_time();
    engine.frame(gw::test::kFrame);
  }
  // Runs frames until `t` seconds of real time have passed since the load.
  void to(double t) { gw::test::run_for(engine, loaded_at_ + t - engine.time().real_time()); }
  bool on(const std::string& path) { return obj(path).active_self(); }
  std::string seconds() { return obj("/Canvas/pnGamePlay/TimerPanel/Seconds").get_component<gw::Text>()->text; }
  bool failed() { return on("/Canvas/pnGameOver"); }
  double loaded_at_ = 0;
  // A fatal failure only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  void plant_bomb() { ASSERT_TRUE(obj("/Canvas/pnGamePlay/btnPlantBomb").get_component<gw::Button>()->click()); }
};

}  // namespace

TEST_F(MissionsScene, LoadsCleanAndPassesTheChecker) {
  to(1);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  const auto problems = gw::check_scene(engine);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_TRUE(on("/Canvas/pnGamePlay/TimerPanel"));
  EXPECT_FALSE(on("/Canvas/pnGamePlay/btnWeapon")) << "the bomb mission has no weapon";
  EXPECT_TRUE(on("/Player/_Time_Bomb"));
}

TEST_F(MissionsScene, TheCountdownFailsTheLevelAtTwoMinutesOneSecond) {
  // The clock starts at 120 and first ticks at 2 s, so it shows 121 - t: 119 at 2 s, 1 at 120 s
  // and 0 at 121 s.
  to(2.05);
  EXPECT_EQ(seconds(), "119");
  to(120.95);
  EXPECT_EQ(seconds(), "1");
  EXPECT_FALSE(failed());
  to(121.05);
  EXPECT_EQ(seconds(), "0");
  EXPECT_TRUE(failed());
  EXPECT_FALSE(on("/Canvas/pnGamePlay"));
  EXPECT_FALSE(on("/Canvas/pnBlood")) << "the player stayed clear of the bomb";
}

TEST_F(MissionsScene, APlayerWhoWalksUpToThePlantedBombIsCaughtByTheBlast) {
  to(1);
  ASSERT_NO_FATAL_FAILURE(plant_bomb());
  EXPECT_FALSE(on("/Player/_Time_Bomb"));
  gw::SceneObject* bomb = engine.find("TimeBomb");
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->transform().world_position(), glm::vec3(0, 0, 12));
  // A second press must not leave a second bomb: after the blast no TimeBomb may be found.
  ASSERT_NO_FATAL_FAILURE(plant_bomb());
  to(10);
  // 12 - 6 leaves 6 units, inside the 8-unit reach. The player is moved after planting, so the
  // distance at planting time can't be the one that counts.
  obj("/Player").transform().set_local_position({0, 0, 6});  // 6 units from the bomb
  // Planted at 1 s, the bomb goes off at 16 s, and the player is caught 4 s after that, at 20 s.
  to(16.05);
  EXPECT_EQ(engine.find("TimeBomb"), nullptr);
  ASSERT_NE(engine.find("Explosion"), nullptr);
  EXPECT_EQ(engine.find("Explosion")->transform().world_position(), glm::vec3(0, 0, 12));
  for (const char* loose :
       {"/Site/Debris", "/Site/Debris/Barrel", "/Site/Debris/Crate", "/Site/Debris/Crate/Lid", "/Site/Debris/Planks"})
    EXPECT_EQ(gw::test::body_drag(obj(loose)), 1.0f) << loose;
  EXPECT_FALSE(failed());
  to(20.05);
  EXPECT_TRUE(on("/Canvas/pnBlood"));
  EXPECT_TRUE(failed());
  // This runs past the countdown's zero at 121 s, so both ways of losing have come due and still
  // only one may be logged.
  to(125);
  EXPECT_EQ(log.count("Game Over Fun"), 1) << "the countdown's end comes after the level is lost";
}
