#pragma once
// Ends level 20 when the rock it sits on has at most 13 chunks left, completing the level and
// locking the driller; with an endpoint2 on the same rock the level still completes once.

#include "platform/core/ref.hpp"
#include "tasks/earthworks/rock_piece_watch.hpp"

class gameend : public RockPieceWatch {
public:
  gw::Ref<gw::SceneObject> FracturedObject;   // kept for the scene
  gw::Ref<gw::SceneObject> Rock;              // kept for the scene
  gw::Ref<gw::SceneObject> excavatordriller;  // the drilling excavator, frozen on completion

  void on_frame() override;

protected:
  int most_left(int level) const override;
};
