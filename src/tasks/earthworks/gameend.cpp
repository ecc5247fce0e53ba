/*
 * Compares the chunks left with level 20's limit each frame, and gives the same limit out through
 * most_left.
 */
#include "tasks/earthworks/gameend.hpp"

#include "game_flow/preferences.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace {
constexpr int kLevel = 20;
constexpr int kMostLeft = 13;  // chunks left when the rock counts as broken
}  // namespace

void gameend::on_frame() {
  // The level is tested first, so in other levels this line counts no chunks.
  if (Preferences::Instance().Level() == kLevel && pieces_left() <= kMostLeft) complete_level(excavatordriller.get());
  // Runs every frame, whatever the level.
  watch_pieces();
}

// Minus one is a limit that no count of chunks can reach.
int gameend::most_left(int level) const { return level == kLevel ? kMostLeft : -1; }

GW_COMPONENT(gameend, [](gw::TypeBuilder<gameend>& t) {
  t.field("FracturedObject", &gameend::FracturedObject).optional();
  t.field("Rock", &gameend::Rock).optional();
  t.field("excavatordriller", &gameend::excavatordriller);
  t.field("count", &gameend::count).runtime();
  t.field("totalChild", &gameend::totalChild).runtime();
});
