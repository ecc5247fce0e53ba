#pragma once
// The on-screen arm panel, shared by every machine with an arm: it shows only the buttons that
// do something on the machine being driven. Every frame it looks for the driven machine (the
// VehicleController that accepts input) and shows `bucket`, the BUCKET buttons, only when that
// machine's bucket turns (ExcavatorControl::turns_hand), so the magnet crane shows no dead
// buttons. With no arm machine driven the panel leaves the group as it is.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class ArmPanel : public gw::Component {
public:
  gw::Ref<gw::SceneObject> bucket;  // the BUCKET buttons' group

  void on_enable() override { on_frame(); }
  void on_frame() override;
};
