#pragma once
// The scene's mission driver. The mission chosen in the scene decides what happens at scene
// start: a countdown that fails the level at zero (30 s in Mission2, 120 s in Mission4), enemies
// tagged "Soldier" to clear (Mission3, Mission6), controls the mission does without, or the time
// bomb of Mission5. MissionDone() moves the mission on; the tutorial calls it when its last hint
// is closed. Failure goes to the first game manager of the scene; success is only a log line.
//
// The bomb (Mission5): a copy of timeBomb is placed at the object named "_bombPlacingPosition"
// and the carried bomb "_Time_Bomb" is hidden; 15 s of game time later it blows up, the loose
// objects under explosionObjects become rigid bodies, and 4 s after that a player (tagged
// "Player") still closer than 8 units to the placing position is caught: pnBlood shows and the
// level fails. It runs once per scene however often MissionDone() is called.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"
#include "tasks/pipeline/mission.hpp"

namespace gw {
class Collider;
class SceneObject;
class Text;
}  // namespace gw

class MissionAI : public gw::Component {
public:
  static constexpr int kMission2Seconds = 30;
  static constexpr int kMission4Seconds = 120;
  static constexpr float kFirstTickSeconds = 2;   // game time from scene start to the first tick
  static constexpr float kBombFuseSeconds = 15;   // game time from placing to the blast
  static constexpr float kBlastCheckSeconds = 4;  // game time from the blast to the player check
  static constexpr float kBlastRadius = 8;        // units; a player closer than this is caught
  static constexpr float kDebrisDrag = 1;         // 1/s, for everything the blast throws about

  Mission mission = Mission::Mission1;
  int enemiesToKill = 0;                      // enemies left (Mission3, Mission6)
  gw::Ref<gw::SceneObject> btnWeapon;         // hidden in Mission2 and Mission5
  gw::Ref<gw::Collider> carSpecialCollider;   // told "Action" in Mission2
  gw::Ref<gw::Text> txtTimer;                 // countdown display; its parent is the timer panel
  int timer = 0;                              // seconds left
  gw::Ref<gw::SceneObject> moveJoystick;      // hidden in Mission3
  gw::Ref<gw::SceneObject> timeBomb;          // copied to the placing position
  gw::Ref<gw::SceneObject> explosion;         // copied to the placing position at the blast
  gw::Ref<gw::SceneObject> explosionObjects;  // root of what the blast throws about
  gw::Ref<gw::SceneObject> pnBlood;           // shown when the player is caught by the blast
  bool once = false;                          // the bomb sequence has run

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void MissionDone();
  void timeClock();

private:
  gw::Sequence assignCarSpecial();
  gw::Sequence assignSniper();
  gw::Sequence assignBomb();
  gw::Sequence placingBomb();
  void show_timer_panel();
  void start_countdown(int seconds);
  int count_soldiers() const;
  void fail_level() const;
};
