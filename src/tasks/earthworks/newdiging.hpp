#pragma once
// The digging task of the standard excavator, levels 1 to 5. Sits on the bucket, which carries a
// trigger volume. Touching a dig spot ("DigArea") while empty scoops a load and destroys the spot;
// touching the level's dump place ("GravelPlace") while loaded tips the load onto the dump
// place's heap, which grows one stage. After the level's last stage, Tolvar waits 3 s of game
// time and completes the level.
//
// The bucket's children, by index: 0 the load (levels 1, 2, 4, 5), 1 the dust, 2 the load of
// level 3; all start inactive. A dump place's child 0 is its heap, grown by scale from the
// starting scale the scene gives it. Each dig destroys its spot, so a level needs one spot per
// stage (five in levels 1, 4 and 5, three in levels 2 and 3).

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class NEWDIGING : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> GravelPlace;   // dump place of level 1, switched on by the first dig
  gw::Ref<gw::SceneObject> GravelPlace2;  // level 2
  gw::Ref<gw::SceneObject> GravelPlace3;  // level 3
  gw::Ref<gw::SceneObject> GravelPlace4;  // level 4
  gw::Ref<gw::SceneObject> GravelPlace5;  // level 5
  gw::Ref<gw::SceneObject> RuntimeInstr;  // kept for the scene; the task shows no text
  gw::Ref<gw::SceneObject> Excavator;     // kept for the scene
  bool count = false;                     // the bucket holds a load
  bool isPicked = false;                  // unused
  gw::Ref<gw::SceneObject> gravel;        // unused
  int DigCount = 0;                       // stages of level 1, 0 to 5
  int DigCountfour = 0;                   // level 4, 0 to 5, raised when a heap stage has finished growing
  int DigCountfive = 0;                   // level 5, likewise
  int levltwocount = 0;                   // level 2, 0 to 2; stays 2 after the last stage
  int levlthreecount = 0;                 // level 3, likewise

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;
  // "Loads dumped K/N"; the target is the dump place while loaded, else the nearest dig spot.
  bool objective(Objective& out) const override;

  void PlayDust();  // dust on for 5 s
  void StopDust();

private:
  struct LevelData;
  static const LevelData* level_data(int level);

  void dig(const LevelData& d, gw::SceneObject& spot);
  void dump(const LevelData& d, gw::SceneObject& place);
  void stage_at_dump(const LevelData& d, gw::SceneObject* heap);
  void stage_when_grown(const LevelData& d, gw::SceneObject* heap);
  void bucket_to(float x_degrees);
  gw::Sequence Tolvar();

  // Levels 4 and 5: heap stages started but not yet grown. A second dump while the heap still
  // grows takes the next stage instead of repeating the one in progress, so no load is lost.
  int growing_ = 0;
  bool finishing_ = false;  // the last stage is in: Tolvar runs (levels 2 and 3 keep their counter below it)
};
