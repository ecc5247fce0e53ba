/*
 * Carries a level from its start to one of its two end panels. LevelComplete and GameOver set a
 * flag each and hand over to a sequence, which swaps the panels at once and finishes its work two
 * seconds later. The buttons move between scenes; the level number travels in Preferences, as this
 * object belongs to one game scene. Pausing works through the time scale, which also governs the
 * waits of the sequences.
 */
#include "game_flow/game_manager.hpp"

#include "ads/orvex_sdk.hpp"
#include "game_flow/flow_names.hpp"
#include "game_flow/level_manager.hpp"
#include "game_flow/objective_line.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"

namespace {
// Holds the manager created last; the next game scene's manager replaces it.
gw::Ref<GameManager> g_instance;
}  // namespace

GameManager* GameManager::Instance() { return g_instance.get(); }

GameManager* GameManager::of(const gw::Engine& engine) { return engine.service<GameManager>(); }

// Registered here and not in on_start, so that other components can already find the manager
// through of() when they start.
void GameManager::on_create() {
  g_instance = gw::Ref<GameManager>(this);
  engine().provide(*this);
}

void GameManager::on_destroy() { engine().withdraw(*this); }

void GameManager::on_start() {
  OrvexSdk::AskBanner(engine());
  gw::Audio::resume_all();  // a level-complete in the previous game scene left it paused
  gw::set_active(pnPleaseWait, false);
  Settings::Instance().ApplyToScene(engine());
  // A level manager assigned in the scene is kept; the search runs for an unset one.
  if (!levelManager) levelManager = gw::Ref<LevelManager>(engine().find_component<LevelManager>(true));
}

// Without a level manager this is 0. For a stored level of 1 or more that means nothing is
// unlocked, btn_Next keeps the level and the next button is hidden.
int GameManager::level_count() const { return levelManager ? static_cast<int>(levelManager->Levels.size()) : 0; }

void GameManager::LevelComplete() {
  if (isCompleted) return;
  // Set even when the level is already lost, as GameOver does in reverse. Whichever comes second
  // finds the other's flag and starts no sequence, so just one end panel opens.
  isCompleted = true;
  gw::log::write("Level Complete Fun");
  if (isOver) return;  // a failed level cannot be won afterwards
  start_sequence(waitlevelComplete());
}

gw::Sequence GameManager::waitlevelComplete() {
  gw::log::write("Level Complete");
  Preferences& p = Preferences::Instance();
  const int n = level_count();
  // Only winning the highest open level opens another. With 10 levels and 4 open, winning level 4
  // opens level 5, winning level 2 again changes nothing, and the count stops at 10.
  if (p.Level() == p.LevelUnlock() && p.LevelUnlock() < n) p.LevelUnlock(p.LevelUnlock() + 1);
  ObjectiveLine::refresh_live(engine());  // the line's last word is the finished count
  gw::trace::event("level_complete", {{"level", p.Level()}, {"levelUnlock", p.LevelUnlock()}});
  gw::set_active(pnGamePlay, false);
  gw::set_active(pnLevelComplete, true);
  if (p.Level() >= n) gw::set_active(nextButton, false);  // there is no next level
  co_await gw::wait_seconds(2);
  OrvexSdk::AskSequence(engine(), 2);
  // The sound stays paused beyond this scene, until the on_start of the next GameManager or of
  // MainMenuUI resumes it.
  gw::Audio::pause_all();
}

void GameManager::GameOver() {
  if (isOver) return;
  isOver = true;
  gw::log::write("Game Over Fun");
  if (isCompleted) return;
  start_sequence(waitGameOver());
}

// Shows the loss at once. Nothing is stored, so a replay meets the same level and the same
// unlocked count.
gw::Sequence GameManager::waitGameOver() {
  gw::trace::event("game_over", {{"level", Preferences::Instance().Level()}});
  gw::set_active(pnGameOver, true);
  gw::set_active(pnGamePlay, false);
  co_await gw::wait_seconds(2);
  OrvexSdk::AskSequence(engine(), 2);
}

void GameManager::btn_Next() {
  Preferences& p = Preferences::Instance();
  // Level 3 of 10 becomes 4; level 10 stays 10 and would be played again. The loading scene takes
  // no argument, so the level must be stored before the load.
  if (p.Level() < level_count()) p.Level(p.Level() + 1);
  gw::set_active(pnPleaseWait, true);
  engine().load_scene(scenes::kLoadingScene);
}

// Leaves the stored level alone, which makes the game scene open the same one again. A time scale
// of 0 from the pause panel is put right by LoadingScene::on_start.
void GameManager::btn_Replay() {
  gw::set_active(pnPleaseWait, true);
  engine().load_scene(scenes::kLoadingScene);
}

void GameManager::btn_MainMenu() {
  // Needed before the sequence starts: its wait counts game time and would not end while the pause
  // holds the scale at 0.
  time().set_time_scale(1);
  start_sequence(lateMenuGo());
}

gw::Sequence GameManager::lateMenuGo() {
  gw::set_active(pnPleaseWait, true);
  // Gives the wait panel time to be drawn before the scene change.
  co_await gw::wait_seconds(0.1);
  OrvexSdk::AskSequence(engine(), 0);
  engine().load_scene(scenes::kMainMenu);
}

void GameManager::btn_pause() {
  // Freezes game time, and with it any end-of-level wait under way, until the scale is raised
  // again.
  time().set_time_scale(0);
  gw::set_active(pnGamePlay, false);
  gw::set_active(pnPause, true);
  OrvexSdk::AskSequence(engine(), 2);
}

void GameManager::btn_resume() {
  time().set_time_scale(1);
  gw::set_active(pnGamePlay, true);
  gw::set_active(pnPause, false);
}

void GameManager::btn_moreFun() {}

GW_COMPONENT(GameManager, [](gw::TypeBuilder<GameManager>& t) {
  t.field("pnLevelComplete", &GameManager::pnLevelComplete);
  t.field("pnGamePlay", &GameManager::pnGamePlay);
  t.field("pnGameOver", &GameManager::pnGameOver);
  t.field("pnPause", &GameManager::pnPause);
  t.field("nextButton", &GameManager::nextButton);
  t.field("pnPleaseWait", &GameManager::pnPleaseWait);
  t.field("levelManager", &GameManager::levelManager).optional();
  // Both flags are play state, not level data, and start out false in a new game scene.
  t.field("isCompleted", &GameManager::isCompleted).runtime();
  t.field("isOver", &GameManager::isOver).runtime();
  t.method("LevelComplete", &GameManager::LevelComplete);
  t.method("GameOver", &GameManager::GameOver);
  t.method("btn_Next", &GameManager::btn_Next);
  t.method("btn_Replay", &GameManager::btn_Replay);
  t.method("btn_MainMenu", &GameManager::btn_MainMenu);
  t.method("btn_pause", &GameManager::btn_pause);
  t.method("btn_resume", &GameManager::btn_resume);
  t.method("btn_moreFun", &GameManager::btn_moreFun);
});
