/*
 * Turns four configurable keys into time scales, checked once per frame; the chosen scale stays
 * until something sets another.
 */
#include "game_flow/key_press_paused.hpp"

#include <utility>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"

void KeyPressPaused::on_frame() {
  // The order of this table is the priority: with '7' and '8' pressed in the same frame, the first
  // entry sets 0 and the return skips the rest. It is rebuilt each frame, so changed key fields
  // count at once.
  const std::pair<int, float> keys[] = {
      {motionSlow0, kSlow0Scale}, {motionSlow1, kSlow1Scale}, {motionMedium, kMediumScale}, {motionFast, kFastScale}};
  for (const auto& [code, scale] : keys) {
    if (!input().key_pressed(code)) continue;
    engine().time().set_time_scale(scale);
    return;
  }
}

GW_COMPONENT(KeyPressPaused, [](gw::TypeBuilder<KeyPressPaused>& t) {
  t.field("motionSlow0", &KeyPressPaused::motionSlow0).hint("key code");
  t.field("motionSlow1", &KeyPressPaused::motionSlow1).hint("key code");
  t.field("motionMedium", &KeyPressPaused::motionMedium).hint("key code");
  t.field("motionFast", &KeyPressPaused::motionFast).hint("key code");
});
