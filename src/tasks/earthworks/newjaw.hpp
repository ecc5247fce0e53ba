#pragma once
// The tree-clearing task of the jaw excavator, levels 6 to 10. Sits on the jaw, which carries a
// trigger volume. Touching a tree ("tree") while empty grabs it: the tree on the ground goes and
// one is shown in the jaw. Touching the level's drop place ("GravelPlace") while holding one
// lays it there: the next of the level's four prepared trees is switched on. The fourth starts
// Tolvar, which completes the level 3 s of game time later. The jaw itself does not move.
//
// The jaw's children, by index: the held tree of levels 6 and 7 (0), 8 and 9 (1), 10 (2); all
// start inactive, as do the drop places and the prepared trees.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class NEWJAW : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> treePlace;  // drop place of level 6, switched on by the first grab
  gw::Ref<gw::SceneObject> treePlace7;
  gw::Ref<gw::SceneObject> treePlace8;
  gw::Ref<gw::SceneObject> treePlace9;
  gw::Ref<gw::SceneObject> treePlace10;
  // The prepared trees at each drop place, switched on by the first to fourth drop.
  gw::Ref<gw::SceneObject> treeone, treetwo, treethree, treefour;          // level 6
  gw::Ref<gw::SceneObject> treeone7, treetwo7, treethree7, treefour7;      // level 7
  gw::Ref<gw::SceneObject> treeone8, treetwo8, treethree8, treefour8;      // level 8
  gw::Ref<gw::SceneObject> treeone9, treetwo9, treethree9, treefour9;      // level 9
  gw::Ref<gw::SceneObject> treeone10, treetwo10, treethree10, treefour10;  // level 10
  bool count = false;                                                      // a tree is held in the jaw
  bool isPicked = false;                                                   // unused
  gw::Ref<gw::SceneObject> gravel;                                         // unused
  int DigCount = 0;                                                        // drops made in level 6, 0 to 4
  int DigCountseven = 0;                                                   // level 7
  int DigCounteight = 0;                                                   // level 8
  int DigCountnine = 0;                                                    // level 9
  int DigCountten = 0;                                                     // level 10

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;
  // "Trees carried K/4"; the target is the drop place while a tree is held, else the nearest tree.
  bool objective(Objective& out) const override;

private:
  struct LevelData;
  static const LevelData* level_data(int level);
  gw::Sequence Tolvar();
};
