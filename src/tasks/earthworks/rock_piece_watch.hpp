#pragma once
// What the rock watchers (endpoint, endpoint2, gameend) share. Each sits on a pre-broken rock, a
// parent whose chunks are its children; a chunk the drill knocks loose stops being a child. The
// watch accounts for the chunks that have left, one per frame, logging the running total, so a
// rock that loses three chunks at once is logged 1, 2, 3 over three frames.

#include "platform/core/component.hpp"

namespace gw {
class SceneObject;
}

class RockPieceWatch : public gw::Component {
public:
  float count = 0.0f;       // chunks seen to leave so far
  float totalChild = 0.0f;  // chunk count last accounted for; the count at scene start first

  void on_start() override;

protected:
  int pieces_left() const;
  // Accounts for at most one chunk that left; called every frame after the watcher's own test.
  void watch_pieces();
  // Completes the level (only the first call counts) and locks the driller where it stands.
  void complete_level(gw::SceneObject* driller);
};
