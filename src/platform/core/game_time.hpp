#pragma once
// The game's clocks. The game time is real time scaled by one global time scale (0 freezes it);
// real time is not scaled. Physics runs in fixed steps of game time.

#include <cstdint>

namespace gw {

class GameTime {
public:
  static constexpr double kPhysicsStep = 0.02;   // seconds of game time per physics step
  static constexpr int kMaxStepsPerFrame = 10;   // a long stall drops the rest rather than spiralling
  static constexpr double kMaxFrameTime = 0.25;  // seconds; longer real frames count as this

  // Advances both clocks by one frame of `real_seconds`; returns the physics steps owed now.
  int begin_frame(double real_seconds);

  double game_time() const { return game_time_; }
  double real_time() const { return real_time_; }
  float delta() const { return static_cast<float>(delta_); }  // scaled frame time
  float unscaled_delta() const { return static_cast<float>(unscaled_delta_); }
  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }
  std::uint64_t frame_count() const { return frame_; }
  std::int64_t physics_steps_done() const { return steps_done_; }

private:
  double game_time_ = 0, real_time_ = 0, delta_ = 0, unscaled_delta_ = 0;
  float time_scale_ = 1;
  std::uint64_t frame_ = 0;
  std::int64_t steps_done_ = 0;
};

}  // namespace gw
