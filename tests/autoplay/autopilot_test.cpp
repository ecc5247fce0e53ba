// The autopilot on the real career scene under real physics, on a site made harder than the
// level designer's: a long wall across the way from the machine to the dig spots, so that the
// straight line is blocked and the machine has to find its way round.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "autoplay/autopilot.hpp"
#include "game_test_support.hpp"
#include "platform/physics/physics_world.hpp"

namespace {

class AutopilotOnSite : public gw::test::GameFixture {
protected:
  // The career scene with `extra` placed under the root of `level`.
  bool load_with(int level, const nlohmann::json& extra) {
    std::ifstream in(std::string(GW_ASSETS_DIR) + "/scenes/career/Game.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json scene = nlohmann::json::parse(text.str());
    for (auto& o : scene["objects"])
      if (o["name"] == "Levels")
        for (auto& l : o["children"])
          if (l["name"] == "Level " + std::to_string(level)) l["children"].push_back(extra);
    store_progress(level, level);
    engine.set_assets_dir(GW_ASSETS_DIR);
    return engine.load_scene_json(scene.dump(), "Game");
  }

  gw::PhysicsWorld physics{engine};
  Autopilot autopilot{engine};
};

}  // namespace

TEST_F(AutopilotOnSite, FindsItsWayRoundAWallAcrossThePath) {
  // 18 m of wall 4 m ahead of the excavator, between it and every dig spot of level 1.
  const nlohmann::json wall = {
      {"name", "TestWall"},
      {"position", {0, 0.75, 4.5}},
      {"components",
       {{{"type", "BoxCollider"}, {"size", {18, 1.5, 0.6}}}, {{"type", "MeshRenderer"}, {"mesh", "box"}}}}};
  ASSERT_TRUE(load_with(1, wall));
  engine.frame(gw::test::kFrame);
  engine.frame(gw::test::kFrame);
  ASSERT_NE(engine.find("/Levels/Level 1/TestWall"), nullptr);
  const glm::vec3 start = obj("/Machines/Excavator").transform().world_position();
  bool went_round = false;  // the machine was seen beyond one end of the wall
  const double until = engine.time().real_time() + 300;
  while (!autopilot.level_complete() && engine.time().real_time() < until) {
    engine.frame(gw::test::kFrame);
    const glm::vec3 at = obj("/Machines/Excavator").transform().world_position();
    went_round = went_round || (std::abs(at.x) > 9.0f && at.z > 3.0f);
    ASSERT_FALSE(at.z > 3.5f && at.z < 5.5f && std::abs(at.x) < 9.0f) << "the machine is in the wall at " << at.x;
  }
  EXPECT_TRUE(autopilot.level_complete()) << autopilot.activity();
  EXPECT_TRUE(went_round);
  EXPECT_LT(start.z, 3.0f);
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
}
