#pragma once
// The excavator's dig-and-dump task of the pipeline campaign. Sits on the bucket, which carries
// a trigger volume, and poses the bucket itself with tweens of its local rotation (the arm
// control never turns the bucket). The current level is read at every contact:
//
//   level 1: one dig at the spot tagged "DigArea", one dump at "GravelPlace", then the
//            excavator's parking place comes on (the hand-over chain takes over from there);
//   level 6: five dig-and-dump cycles through nested mud layers; the excavator is held still
//            during each dump, and 3 s of game time after the fifth the level is complete.
//
// Other levels: every contact is a no-op.
//
// Scene layout relied on: the bucket's child 0 is the mud load and child 1 the dust, both
// inactive at start; a dump place's child 0 is its spoil heap. The level-6 dig site is a parent
// whose only child is the outermost layer (tagged "DigArea", with a collider); each layer holds
// the next one as its child 0, five deep, so only the outermost layer can be touched.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class Digging : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> GravelPlace;   // level 1 dump place, off until the dig
  gw::Ref<gw::SceneObject> Parking;       // the excavator's parking place, off until the dump
  gw::Ref<gw::SceneObject> RuntimeInstr;  // carries the instruction pop-up
  gw::Ref<gw::SceneObject> Excavator;     // held still during the level-6 dumps
  bool count = false;                     // level 1: the bucket holds the dug mud; never cleared
  bool isPicked = false;                  // level 6: the bucket holds a layer
  gw::Ref<gw::SceneObject> gravel;        // level 6: the layer dug last
  int DigCount = 0;                       // level 6: dumps finished, 0 to 5

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;
  // Level 6: "Layers dumped K/5". Level 1 names only the target (the instructions say the rest):
  // the dig spot, then the dump place, then the parking place until the excavator is on it.
  bool objective(Objective& out) const override;

  void PlayDust();  // dust on; off again 5 s later
  void StopDust();

private:
  void dig_level1(gw::SceneObject& spot);
  void dump_level1(gw::SceneObject& place);
  void dig_level6(gw::SceneObject& layer);
  void dump_level6(gw::SceneObject& place);
  void layer_dumped();
  void set_load(bool on);
  void unload_instruction();
  gw::Sequence Tolvar();
};
