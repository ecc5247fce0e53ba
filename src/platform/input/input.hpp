#pragma once
// Named control axes and keys, the same for every way of playing: on-screen buttons and
// joysticks, the keyboard, a gamepad, the autopilot. Each feeder is a source that holds its own
// value per axis until it changes it; once a frame the engine folds them: an axis reads the
// value of largest magnitude among the sources (so a held on-screen button gives full
// deflection whatever else is idle), clamped to [-1, 1].
//
// Axis names in use: "ExcvatorBody", "ExcvatorArm", "ExcvatorForeArm", "ExcvatorHand" (the arm
// panel), "Horizontal", "Vertical", "Fire1" (free camera), "Throttle", "Brake", "Steer" (driving).
// Key codes are those of the keyboard's number row and letters in ASCII ('0' = 48, '7' = 55).
//
// Each engine owns one (Engine::input(); components reach it with input()).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

class Input {
public:
  // ---- Reading (any time during a frame) ----
  float axis(std::string_view name) const;
  bool key_pressed(int code) const;  // went down since the previous frame
  bool key_held(int code) const;

  // ---- Feeding ----
  void set_axis(std::string_view source, std::string_view name, float value);
  void clear_source(std::string_view source);  // e.g. a panel that was hidden, a pad unplugged
  void key_event(int code, bool down);         // seen by key_pressed from the next frame on

  // Folds the sources and the queued key events into this frame's values (engine, step 1).
  void sample();
  void reset();  // forget everything (a new run); the tap stays

  // What one sample took in: this frame's folded axes and the key events folded into it. The
  // tap (the recorder of --record, at most one) is told once a frame, at the end of sample().
  struct Sampled {
    const std::map<std::string, float, std::less<>>& axes;
    const std::vector<std::pair<int, bool>>& keys;
  };
  void set_sample_tap(std::function<void(const Sampled&)> tap);

private:
  // source -> axis -> value
  std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> sources_;
  std::map<std::string, float, std::less<>> axes_;  // this frame's folded values
  std::vector<std::pair<int, bool>> queued_keys_;
  std::set<int> held_;
  std::set<int> pressed_;
  std::function<void(const Sampled&)> tap_;
};

}  // namespace gw
