#pragma once
// Ends a drilling level (16 to 20) when the rock it sits on is worn down far enough: at most 13
// chunks left, at most 4 in level 18. The level completes in that frame and the driller is locked
// where it stands; the test holds on in later frames and repeats both, to no further effect.

#include "platform/core/ref.hpp"
#include "tasks/earthworks/rock_piece_watch.hpp"

class endpoint2 : public RockPieceWatch {
public:
  gw::Ref<gw::SceneObject> FracturedObject;   // kept for the scene
  gw::Ref<gw::SceneObject> Rock;              // kept for the scene
  gw::Ref<gw::SceneObject> excavatordriller;  // the drilling excavator, frozen on completion

  void on_frame() override;

protected:
  int most_left(int level) const override;
};
