#pragma once
// An item on the minimap that something picks up: when an object tagged `tag` touches it, its
// minimap icon goes at once and the item itself 1 s of game time later.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class MapDestroyingItem : public gw::Component {
public:
  // The tag of whatever sets it off (not the item's own tag). Empty sets nothing off: untagged
  // objects would otherwise all match.
  std::string tag;

  void on_trigger_enter(gw::Collider& other) override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence Remove();
};
