#pragma once
// The worker figure in the bulldozer's hand that hammers the pipe, levels 1 and 2. The work
// button calls `work`: the hammering animation plays, 3 s of game time later the leaking water
// stops, and 3 s after that the level is complete. The button stays; every press hammers again
// (the level completes once).

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class Animator;
class SceneObject;
}  // namespace gw

class BuldozerWorker : public gw::Component {
public:
  gw::Ref<gw::Animator> anim;      // this object's animator, taken at start
  gw::Ref<gw::SceneObject> Water;  // the leaking water, switched off after the work

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void work();

private:
  gw::Sequence stop_water();
};
