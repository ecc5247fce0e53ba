#pragma once
// A chunk of a pre-broken rock: the rock is a parent whose chunks are its children. Struck by the
// drill (an object tagged `breakerTag`), the chunk breaks loose: it leaves the rock, keeping its
// place in the world, and becomes a dynamic body that falls under physics. The rock's watchers
// (endpoint, endpoint2, gameend) count the chunks still attached.

#include <string>

#include "platform/core/component.hpp"

class FractureChunk : public gw::Component {
public:
  std::string breakerTag = "Drill";  // the drill bit's tag; empty: the chunk never breaks loose

  void on_trigger_enter(gw::Collider& other) override;

private:
  bool loose_ = false;  // once loose, further strikes only push it about
};
