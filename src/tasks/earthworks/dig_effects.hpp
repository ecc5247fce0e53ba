#pragma once
// What the career's digging tools (Digging, NEWDIGING, NEWJAW, newplanner) do alike: the
// bucket's dust, shown for a while after a scoop and then put away, and the level's end a few
// seconds of game time after the last load.
//
// A tool keeps its own PlayDust and StopDust operations (scenes and delayed calls name them)
// and its own Tolvar; each is one call to these.

#include <cstddef>

#include "platform/core/sequence.hpp"

namespace gw {
class Component;
class Engine;
}  // namespace gw

namespace dig {

constexpr std::size_t kDustChild = 1;   // the tool's dust object: its second child
constexpr float kDustDelay = 0.1f;      // s of game time after the scoop begins
constexpr float kDustSeconds = 5.0f;    // how long the dust stays on
constexpr double kFinishSeconds = 3.0;  // game time from the last load to level complete

// Turns the tool's dust child on and has the tool's "StopDust" called kDustSeconds later.
void play_dust(gw::Component& tool);
// Turns the dust child off (nothing when the tool has no such child).
void stop_dust(gw::Component& tool);
// Waits kFinishSeconds, then tells the level's manager that the level is complete.
gw::Sequence finish_level(gw::Engine& engine);

}  // namespace dig
