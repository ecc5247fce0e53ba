#pragma once
// Runs a level of the game scene from start to end: the in-game panels and buttons, and the
// two ways a level ends. LevelComplete() (the last task is done) and GameOver() (a countdown ran
// out) each act once per game scene, and the first of the two to be called wins.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}
class LevelManager;

class GameManager : public gw::Component {
public:
  gw::Ref<gw::SceneObject> pnLevelComplete;  // inactive at scene start
  gw::Ref<gw::SceneObject> pnGamePlay;       // in-game controls, active while playing
  gw::Ref<gw::SceneObject> pnGameOver;       // inactive at scene start
  gw::Ref<gw::SceneObject> pnPause;          // inactive at scene start
  gw::Ref<gw::SceneObject> nextButton;       // on the level-complete panel
  gw::Ref<gw::SceneObject> pnPleaseWait;     // shown while a scene change is under way
  gw::Ref<LevelManager> levelManager;        // found in the scene when unset
  bool isCompleted = false;
  bool isOver = false;

  // The game manager of the current game scene; null when there is none. Components reach
  // their own scene's manager with of(engine()).
  static GameManager* Instance();
  static GameManager* of(const gw::Engine& engine);

  void on_create() override;
  void on_destroy() override;
  void on_start() override;

  void LevelComplete();
  void GameOver();
  void btn_Next();
  void btn_Replay();
  void btn_MainMenu();
  void btn_pause();
  void btn_resume();
  void btn_moreFun();

private:
  gw::Sequence waitlevelComplete();
  gw::Sequence waitGameOver();
  gw::Sequence lateMenuGo();
  int level_count() const;  // the number of level roots of the scene
};
