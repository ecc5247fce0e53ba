#include "platform/core/game_time.hpp"

#include <algorithm>
#include <cmath>

namespace gw {

int GameTime::begin_frame(double real_seconds) {
  unscaled_delta_ = std::clamp(real_seconds, 0.0, kMaxFrameTime);
  delta_ = unscaled_delta_ * time_scale_;
  real_time_ += unscaled_delta_;
  game_time_ += delta_;
  ++frame_;
  // Whole ticks owed by the game clock; the small epsilon keeps 50 frames of 0.02 s from
  // coming out one tick short through rounding.
  const auto due = static_cast<std::int64_t>(std::floor(game_time_ / kPhysicsStep + 1e-7));
  std::int64_t owed = due - steps_done_;
  if (owed > kMaxStepsPerFrame) {
    steps_done_ = due - kMaxStepsPerFrame;
    owed = kMaxStepsPerFrame;
  }
  steps_done_ += owed;
  return static_cast<int>(owed);
}

}  // namespace gw
