/*
 * Settles the level number when the scene starts, either from Preferences or from the test
 * setting, then places the player and switches the level's root on. Levels count from 1 and both
 * lists from 0, so level 3 uses entry 2 of each.
 */
#include "game_flow/level_manager.hpp"

#include <string>

#include "game_flow/preferences.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"

void LevelManager::on_start() {
  Preferences& p = Preferences::Instance();
  if (testLevel) {
    curLevel = testLevelNum;
    // Stored as well, so that other code reading Preferences, such as GameManager's unlocking,
    // works with the tested level.
    p.Level(testLevelNum);
  } else {
    curLevel = p.Level();
  }
  // A stored level outside the list activates nothing and moves no one.
  const auto index = static_cast<std::size_t>(curLevel - 1);
  // Level 0 would turn the index into a huge unsigned number, which is why curLevel is tested
  // first, here and for the spawn point.
  const bool in_range = curLevel >= 1 && index < Levels.size();
  if (Player && respawnPlayer && curLevel >= 1 && index < playerSpawns.size() && playerSpawns[index]) {
    // The player is moved before the level's root is switched on, so the level comes alive with
    // the player already in place.
    gw::Transform& spawn = playerSpawns[index]->transform();
    Player->transform().set_world_position(spawn.world_position());
    Player->transform().set_world_rotation(spawn.world_rotation());
  }
  if (in_range) gw::set_active(Levels[index], true);
  gw::log::write("level " + std::to_string(p.Level()));
}

void LevelManager::check(gw::SceneCheck& out) const {
  if (Levels.empty()) out.problem(*this, "Levels is empty");
  // Spawn points count only when respawnPlayer is on; otherwise a short or empty list is no
  // problem.
  if (respawnPlayer && playerSpawns.size() < Levels.size())
    out.problem(*this, "playerSpawns has fewer entries than Levels");
}

GW_COMPONENT(LevelManager, [](gw::TypeBuilder<LevelManager>& t) {
  t.field("Levels", &LevelManager::Levels);
  t.field("Player", &LevelManager::Player).optional();
  t.field("respawnPlayer", &LevelManager::respawnPlayer);
  t.field("playerSpawns", &LevelManager::playerSpawns).optional();
  t.field("curLevel", &LevelManager::curLevel).runtime();
  t.field("testLevel", &LevelManager::testLevel);
  t.field("testLevelNum", &LevelManager::testLevelNum);
});
