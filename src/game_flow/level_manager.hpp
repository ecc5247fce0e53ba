#pragma once
// Decides, when the game scene starts, which level is played and switches that level's
// object tree on. Level N is the N-th entry of Levels.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class LevelManager : public gw::Component {
public:
  std::vector<gw::Ref<gw::SceneObject>> Levels;  // one root per level, all inactive in the scene
  gw::Ref<gw::SceneObject> Player;               // moved to the level's spawn point; may be absent
  bool respawnPlayer = false;
  std::vector<gw::Ref<gw::SceneObject>> playerSpawns;  // level N at index N-1
  int curLevel = 0;
  bool testLevel = false;  // play testLevelNum whatever is stored (and store it)
  int testLevelNum = 1;

  void on_start() override;
  void check(gw::SceneCheck& out) const override;
};
