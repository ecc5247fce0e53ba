#pragma once
// Sounds what an object holds as it changes: the bucket scooping a load and dumping it, the jaw
// gripping a tree and laying it down, the magnet picking a pipe up and letting it go, a rock
// losing a piece to the drill. The tasks already show what is held (they switch the load in the
// bucket on and off, hang the pipe under the magnet, knock the chunk out of the rock); this
// watches that once a frame, so no task knows about sound and every task sounds the same way.
//
// What is held: each of `loads` that is on, plus, with `children` set, the object's own
// children. One more than last frame plays `gainClip`, one fewer `lossClip`, each through the
// AudioSource beside this; several in one frame play it once. While the object is off nothing
// is watched, and what it holds when it comes back on is taken as it is, with no sound.
//
//   {"type": "HoldSounds", "loads": ["Load", "Load2"], "gainClip": "dig", "lossClip": "dump"}
//   {"type": "HoldSounds", "children": true, "lossClip": "rock_break"}

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class HoldSounds : public gw::Component {
public:
  std::vector<gw::Ref<gw::SceneObject>> loads;  // each counts while it is on
  bool children = false;                        // the object's children count too
  std::string gainClip;                         // empty: a gain is silent
  std::string lossClip;                         // empty: a loss is silent
  int gains = 0, losses = 0;                    // changes heard so far

  void on_enable() override;
  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

private:
  int held() const;
  int held_ = 0;
};
