// A level's end: complete or over once, progress raised and saved, panels, the interstitial
// request and the audio pause; pause and resume; next, replay and main menu.
#include "game_flow/game_manager.hpp"

#include "game_flow/level_manager.hpp"
#include "game_test_support.hpp"

namespace {

// Plays the end of a level in the career scene. Progress is stored first, then the scene is loaded
// and one frame runs its start, after which the tests call the game manager directly and look at
// panels, stored progress, log, audio and ad trace. Each call of start_career loads the scene
// again, so a reference from an earlier call must not be used after it.
class Level : public gw::test::GameFixture {
protected:
  GameManager& start_career(int level, int unlock) {
    // Must come before the load, because the scene picks up the stored level when it starts.
    store_progress(level, unlock);
    load("career");
    // A failed assertion inside load returns from load only. This function has to return a
    // reference and so cannot use ASSERT itself, which is why it throws to stop the test.
    if (HasFatalFailure()) throw std::runtime_error("the game scene did not load");
    engine.frame(gw::test::kFrame);  // scene start
    GameManager* gm = GameManager::Instance();
    if (!gm) throw std::runtime_error("no game manager");
    return *gm;
  }
  bool on(const std::string& path) { return obj(path).active_self(); }
  // Keeps only the "sequence" asks, in the order they were made. Other asks, such as the menu's
  // banner, would upset the counts and indexes the tests rely on.
  std::vector<nlohmann::json> rotations() const {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace.of("ad"))
      if (e["ask"] == "sequence") out.push_back(e);
    return out;
  }
};

}  // namespace

TEST_F(Level, CompletingRaisesTheUnlockedLevelThenAsksForAnAdTwoSecondsLater) {
  GameManager& gm = start_career(3, 3);
  EXPECT_FALSE(on("/Canvas/pnLevelComplete"));
  // Taken in game time just before the level ends, to be compared with the time noted in the ad's
  // trace entry.
  const double t0 = engine.time().game_time();
  gm.LevelComplete();
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4) << "raised before the panel shows";
  EXPECT_TRUE(on("/Canvas/pnLevelComplete"));
  EXPECT_FALSE(on("/Canvas/pnGamePlay"));
  EXPECT_TRUE(on("/Canvas/pnLevelComplete/btnNext"));
  // Directly after the call neither the ad nor the audio pause has happened; both belong to the
  // end of the two-second wait.
  EXPECT_TRUE(rotations().empty());
  EXPECT_FALSE(gw::Audio::paused());
  gw::test::run_for(engine, 2.1);
  ASSERT_EQ(rotations().size(), 1u);
  EXPECT_EQ(rotations()[0]["rotation"], 2);
  EXPECT_NEAR(rotations()[0]["t"].get<double>() - t0, 2.0, 0.02);
  EXPECT_TRUE(rotations()[0]["served"]) << "the game scene carries the ad service";
  EXPECT_TRUE(gw::Audio::paused());
  EXPECT_TRUE(log.contains("Level Complete Fun"));
  EXPECT_TRUE(log.contains("Level Complete"));
  // Saved at once: a new run sees it.
  gw::KeyValueStore::close_global();
  EXPECT_EQ(gw::KeyValueStore(store_path_).get_int("levelUnlock", 0), 4);
  gw::KeyValueStore::open_global(store_path_);
}

TEST_F(Level, WhatCompletingDoesToTheUnlockedLevelAndTheNextButton) {
  struct Case {
    int level, unlock, unlock_after;
    bool next_shown;
  };
  // The unlocked level rises only when the newest one is completed: 3 of 3 gives 4, while
  // replaying 2 with 5 unlocked leaves 5. Level 20 is the last, so 20 stays 20 and the next button
  // is hidden, but 19 still leads on to 20.
  for (const Case c : {Case{3, 3, 4, true}, Case{2, 5, 5, true}, Case{20, 20, 20, false}, Case{19, 19, 20, true}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " unlock " << c.unlock);
    GameManager& gm = start_career(c.level, c.unlock);
    gm.LevelComplete();
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), c.unlock_after);
    EXPECT_EQ(on("/Canvas/pnLevelComplete/btnNext"), c.next_shown);
  }
}

TEST_F(Level, TheFirstEndWinsAndEachActsOnce) {
  {
    GameManager& gm = start_career(4, 4);
    gm.GameOver();
    // Comes after the level is already lost, so it must neither show its panel nor raise the
    // unlocked level from 4.
    gm.LevelComplete();
    gm.GameOver();
    gw::test::run_for(engine, 3);
    EXPECT_TRUE(on("/Canvas/pnGameOver"));
    EXPECT_FALSE(on("/Canvas/pnLevelComplete"));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);
    EXPECT_EQ(log.count("Game Over Fun"), 1);
    EXPECT_EQ(log.count("Level Complete"), 0);
    EXPECT_EQ(rotations().size(), 1u);
    EXPECT_FALSE(gw::Audio::paused()) << "a lost level does not pause the audio";
  }
  // The counts in the next block are of whole log contents, so the lines of the first block have
  // to go.
  log.clear();
  {
    GameManager& gm = start_career(4, 4);
    gm.LevelComplete();
    gm.LevelComplete();
    gm.GameOver();
    gw::test::run_for(engine, 3);
    EXPECT_FALSE(on("/Canvas/pnGameOver"));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 5);
    EXPECT_EQ(log.count("Level Complete Fun"), 1);
    EXPECT_EQ(log.count("Level Complete"), 1);
    // GameOver still writes this line once after a win, though its panel stays hidden. The line
    // alone is therefore no proof of a lost level.
    EXPECT_EQ(log.count("Game Over Fun"), 1);
  }
}

TEST_F(Level, PausingDuringTheEndWaitDelaysTheAdUntilResume) {
  GameManager& gm = start_career(6, 6);
  gm.LevelComplete();
  // Uses up one of the two seconds. The five seconds spent paused add nothing, 0.9 s after
  // resuming makes 1.9 s and no ad yet, and another 0.2 s makes 2.1 s, past the mark.
  gw::test::run_for(engine, 1.0);
  gm.btn_pause();
  EXPECT_EQ(engine.time().time_scale(), 0.0f);
  EXPECT_TRUE(on("/Canvas/pnPause"));
  EXPECT_FALSE(on("/Canvas/pnGamePlay"));
  ASSERT_EQ(rotations().size(), 1u) << "pausing asks for rotation 2 itself";
  gw::test::run_for(engine, 5.0);
  EXPECT_EQ(rotations().size(), 1u);
  gm.btn_resume();
  EXPECT_EQ(engine.time().time_scale(), 1.0f);
  EXPECT_FALSE(on("/Canvas/pnPause"));
  gw::test::run_for(engine, 0.9);
  EXPECT_EQ(rotations().size(), 1u);
  gw::test::run_for(engine, 0.2);
  EXPECT_EQ(rotations().size(), 2u);
}

TEST_F(Level, NextRaisesTheLevelButNotPastTheLast) {
  for (const auto& [level, after] : {std::pair{7, 8}, std::pair{20, 20}}) {
    SCOPED_TRACE(level);
    // All 20 levels are unlocked in both cases, so only the number of levels can hold the stored
    // level back: 7 becomes 8 and 20 stays.
    GameManager& gm = start_career(level, 20);
    gm.btn_Next();
    EXPECT_EQ(Preferences::Instance().Level(), after);
    // The waiting panel is up within the call itself, while the scene changes during the next
    // frame.
    EXPECT_TRUE(on("/Canvas/pnPleaseWait"));
    engine.frame(gw::test::kFrame);
    EXPECT_EQ(engine.scene_name(), "LoadingScene");
  }
}

TEST_F(Level, MainMenuRestoresTimeAndAsksForRotationZeroFirst) {
  GameManager& gm = start_career(2, 2);
  gm.btn_pause();
  gm.btn_MainMenu();
  EXPECT_EQ(engine.time().time_scale(), 1.0f);
  EXPECT_TRUE(on("/Canvas/pnPleaseWait"));
  gw::test::run_for(engine, 0.2);
  ASSERT_EQ(rotations().size(), 2u);
  // Entry 0 is the ask made by btn_pause, so the main menu's own is entry 1.
  EXPECT_EQ(rotations()[1]["rotation"], 0);
}

TEST_F(Level, TheLevelManagerSwitchesOnTheStoredLevelOnly) {
  struct Case {
    int stored;
    bool test_mode;
    int test_level;
    int expect_on;  // 0: none
  };
  // Stored level 12 switches on Level 12, and in test mode 7 wins over the stored 1. Levels 0 and
  // 21 lie outside 1 to 20 and switch on nothing, yet curLevel still holds the stored number.
  for (const Case c : {Case{12, false, 1, 12}, Case{1, true, 7, 7}, Case{0, false, 1, 0}, Case{21, false, 1, 0}}) {
    SCOPED_TRACE(c.stored);
    store_progress(c.stored, 20);
    ASSERT_NO_FATAL_FAILURE(load("career"));
    auto* lm = engine.find_component<LevelManager>();
    // Has to be set between the load and the first frame, because the level manager acts at scene
    // start.
    lm->testLevel = c.test_mode;
    lm->testLevelNum = c.test_level;
    engine.frame(gw::test::kFrame);
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(on("/Levels/Level " + std::to_string(i)), i == c.expect_on) << i;
    EXPECT_EQ(lm->curLevel, c.test_mode ? c.test_level : c.stored);
    if (c.test_mode) {
      EXPECT_EQ(Preferences::Instance().Level(), c.test_level) << "the test level is stored";
    }
    EXPECT_TRUE(log.contains("level " + std::to_string(Preferences::Instance().Level())));
  }
}

TEST_F(Level, TheLevelManagerMovesThePlayerToTheLevelsSpawn) {
  store_progress(2, 2);
  // Two levels are enough here. Level numbers start at 1 and list positions at 0, so stored level
  // 2 picks the second entry of both lists, L2 and S2.
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
    {"name": "Levels", "children": [{"name": "L1", "active": false}, {"name": "L2", "active": false}]},
    {"name": "Spawns", "position": [100, 0, 0], "children": [
       {"name": "S1", "position": [1, 0, 0]}, {"name": "S2", "position": [0, 5, 2], "rotation": [0, 90, 0]}]},
    {"name": "Player"},
    {"name": "LM", "components": [{"type": "LevelManager", "Levels": ["/Levels/L1", "/Levels/L2"],
      "Player": "/Player", "respawnPlayer": true, "playerSpawns": ["/Spawns/S1", "/Spawns/S2"]}]}]})"));
  engine.frame(gw::test::kFrame);
  const auto& t = obj("/Player").transform();
  // The spawn's world position counts, not its local one: the parent's (100, 0, 0) plus S2's (0,
  // 5, 2).
  EXPECT_EQ(t.world_position(), glm::vec3(100, 5, 2));
  EXPECT_NEAR(t.local_euler().y, 90.0f, 1e-3f);
  EXPECT_TRUE(on("/Levels/L2"));
}
