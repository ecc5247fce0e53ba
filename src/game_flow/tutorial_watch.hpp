#pragma once
// Small watchers that tell the tutorial (or any component) that the player has used a control,
// whichever way it was used: each calls `method` on the components of `target` every time the
// use begins anew, and the tutorial takes the call that comes while its hint is up.
//
//   AxisWatch     one of `axes` leaves zero after all of them were at rest: on-screen buttons,
//                 the steering knob, keys and a gamepad all feed the same named axes.
//   ContactWatch  on the trigger of its own object: `toucher` (or a part under it) begins to
//                 touch it, as the bucket touching a dig spot.
//   EnableWatch   its object comes on, as the pause panel when the game is paused by the
//                 pause button, Escape or a gamepad's Start.
//
// A target that is off (the tutorial of level 1 on another level) hears nothing.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class Watch : public gw::Component {
public:
  gw::Ref<gw::SceneObject> target;  // whose components get the call
  std::string method;               // the operation called, without arguments

  void check(gw::SceneCheck& out) const override;

protected:
  void tell() const;
};

class AxisWatch : public Watch {
public:
  std::vector<std::string> axes;  // "Throttle", "Steer", ...

  void on_enable() override { resting_ = !moved(); }  // a control held as it comes on is no new use
  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

private:
  bool moved() const;     // some axis is off zero
  bool resting_ = false;  // every axis read zero at the last look
};

class ContactWatch : public Watch {
public:
  gw::Ref<gw::SceneObject> toucher;  // the object whose touch counts, with everything under it

  void on_trigger_enter(gw::Collider& other) override;
};

class EnableWatch : public Watch {
public:
  void on_enable() override { tell(); }
};
