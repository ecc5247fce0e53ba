#include "tasks/earthworks/endpoint2.hpp"

#include "game_flow/preferences.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace {
constexpr int kMostLeft = 13;        // chunks left when a rock counts as broken
constexpr int kMostLeftLevel18 = 4;  // level 18's rock must come down much further
}  // namespace

void endpoint2::on_frame() {
  // Four tests, each reading the level and the chunks afresh.
  auto test = [this](bool level_matches, int most_left) {
    if (level_matches && pieces_left() <= most_left) complete_level(excavatordriller.get());
  };
  auto level = [] { return Preferences::Instance().Level(); };
  test(level() == 16, kMostLeft);
  test(level() == 17 || level() == 19, kMostLeft);
  test(level() == 18, kMostLeftLevel18);
  test(level() == 20, kMostLeft);
  watch_pieces();
}

int endpoint2::most_left(int level) const {
  if (level == 18) return kMostLeftLevel18;
  return level >= 16 && level <= 20 ? kMostLeft : -1;
}

GW_COMPONENT(endpoint2, [](gw::TypeBuilder<endpoint2>& t) {
  t.field("FracturedObject", &endpoint2::FracturedObject).optional();
  t.field("Rock", &endpoint2::Rock).optional();
  t.field("excavatordriller", &endpoint2::excavatordriller);
  t.field("count", &endpoint2::count).runtime();
  t.field("totalChild", &endpoint2::totalChild).runtime();
});
