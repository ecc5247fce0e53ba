#pragma once
// What the rock watchers (endpoint, endpoint2, gameend) share. Each sits on a pre-broken rock, a
// parent whose chunks are its children; a chunk the drill knocks loose stops being a child. The
// watch accounts for the chunks that have left, one per frame, logging the running total, so a
// rock that loses three chunks at once is logged 1, 2, 3 over three frames.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"

namespace gw {
class SceneObject;
}

class RockPieceWatch : public gw::Component, public ObjectiveSource {
public:
  float count = 0.0f;       // chunks seen to leave so far
  float totalChild = 0.0f;  // chunk count last accounted for; the count at scene start first

  void on_start() override;
  // "Pieces to break N": the chunks still to knock loose before this rock gives way in the
  // current level; the count is of the chunks that had to go. The target is the rock.
  bool objective(Objective& out) const override;

protected:
  // The chunks left at which this rock gives way in `level`; below 0 when it ends nothing there.
  virtual int most_left(int level) const = 0;
  int pieces_left() const;
  // Accounts for at most one chunk that left; called every frame after the watcher's own test.
  void watch_pieces();
  // Completes the level (only the first call counts) and locks the driller where it stands.
  static void complete_level(gw::SceneObject* driller);

private:
  int start_pieces_ = 0;  // chunks at scene start
};
