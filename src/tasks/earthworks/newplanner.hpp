#pragma once
// The task of the planner excavator, levels 11 to 15. Sits on the planner head, which carries a
// trigger volume.
//
// Levels 11, 12, 13 and 15 carry: the head picks up a load (level 11 digs at "DigArea" spots,
// the others take trees, "tree") and turns to (-90, 0, 0); touching the level's drop place
// ("GravelPlace") lays the load down, turns the head back and switches on the next prepared
// object there. Four stages, five in level 15. Level 14 counts instead: every tree the head
// touches is destroyed on the spot, and the fifth finishes. After the last stage Tolvar
// completes the level 3 s of game time later.
//
// The head's children, by index: 0 the load of level 11, 1 the dust, 2 the tree carried in
// levels 12, 13 and 15; all start inactive, as do the drop places and the prepared objects.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class newplanner : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> GravelPlace;   // drop place of level 11, switched on by the first pick-up
  gw::Ref<gw::SceneObject> GravelPlace2;  // level 12
  gw::Ref<gw::SceneObject> GravelPlace3;  // level 13
  gw::Ref<gw::SceneObject> GravelPlace5;  // level 15
  bool count = false;                     // the head holds a load
  bool isPicked = false;                  // unused
  // The prepared objects at each drop place, switched on by the drops in order.
  gw::Ref<gw::SceneObject> treeone, treetwo, treethree, treefour;                      // level 11
  gw::Ref<gw::SceneObject> treeone12, treetwo12, treethree12, treefour12;              // level 12
  gw::Ref<gw::SceneObject> treeone15, treetwo15, treethree15, treefour15, treefive15;  // level 15
  gw::Ref<gw::SceneObject> treeone13, treetwo13, treethree13, treefour13;              // level 13
  gw::Ref<gw::SceneObject> gravel;                                                     // unused
  int DigCount = 0;                                                                    // drops made in level 11, 0 to 4
  int DigCount12 = 0;                                                                  // level 12, 0 to 4
  int DigCount13 = 0;                                                                  // level 13, 0 to 4
  int DigCount14 = 0;      // trees destroyed in level 14; counts on past 5
  int DigCount15 = 0;      // level 15, 0 to 5
  int levltwocount = 0;    // unused
  int levlthreecount = 0;  // unused

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;
  // "Loads carried K/4" (level 11), "Trees carried K/N" (12, 13, 15), "Trees cleared K/5" (14);
  // the target is the drop place while loaded, else the nearest spot or tree.
  bool objective(Objective& out) const override;

  void PlayDust();  // dust on for 5 s
  void StopDust();

private:
  struct LevelData;
  static const LevelData* level_data(int level);
  void carry(const LevelData& d, gw::SceneObject& touched);
  void clear_trees(gw::SceneObject& touched);
  gw::Sequence Tolvar();
};
