#pragma once
// The first rock of a two-rock level. Once it is worn down to at most 13 chunks it makes way:
// the second rock comes up, the first rock's target marker goes off the map and out of sight,
// and this rock, with what is left of it, is removed (so this happens once).

#include "platform/core/ref.hpp"
#include "tasks/earthworks/rock_piece_watch.hpp"

class endpoint : public RockPieceWatch {
public:
  gw::Ref<gw::SceneObject> FracturedObject;   // kept for the scene
  gw::Ref<gw::SceneObject> Rock;              // kept for the scene
  gw::Ref<gw::SceneObject> excavatordriller;  // kept for the scene
  gw::Ref<gw::SceneObject> secndfractured;    // the second rock, inactive at start
  gw::Ref<gw::SceneObject> arr;               // the first rock's target marker, with a minimap icon

  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

protected:
  int most_left(int level) const override;
};
