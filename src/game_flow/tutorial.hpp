#pragma once
// The level-1 tutorial: nine hint panels shown one after another. Each hint has its own handler,
// wired to the control it teaches; the handler closes its hint and, one second of game time
// later, the next one opens. The steps only count in order and only on level 1. Closing the
// last hint tells the scene's mission driver that the mission is done. Each closed hint is a
// trace event "hint" with its step, 1 for the first card to 9 for the last.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class Tutorial : public gw::Component {
public:
  static constexpr int kHints = 9;
  static constexpr float kNextHintSeconds = 1;  // game time between closing a hint and the next

  std::vector<gw::Ref<gw::SceneObject>> tutorials;  // the hint panels in order, indices 0..8
  int count = 0;                                    // the hint being shown; 9 once the series is done

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void CharacterMove();
  void CharacterRotate();
  void PickUpCar();
  void GunAimSet();
  void ShootFire();
  void PlayerHealth();
  void MissionHelp();
  void MissionKey();
  void Radar();

private:
  void close_hint(int index);
  void show_hint(int index);
  gw::Sequence next_hint_later(int reached);  // `reached`: count after the step that started it
};
