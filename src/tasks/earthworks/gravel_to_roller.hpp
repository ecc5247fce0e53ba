#pragma once
// A gravel pile of the road roller's task. When the roller ("Roller") drives onto it, the pile is
// pressed flat over 2 s and then removed; its parent's ChildCounter notices when none is left.

#include "platform/core/component.hpp"

class GravelToRoller final : public gw::Component {
public:
  void on_trigger_enter(gw::Collider& other) override;
};
