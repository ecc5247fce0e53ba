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

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

class Input {
public:
  // ---- Reading (any time during a frame) ----
  static float axis(std::string_view name);
  static bool key_pressed(int code);  // went down since the previous frame
  static bool key_held(int code);

  // ---- Feeding ----
  static void set_axis(std::string_view source, std::string_view name, float value);
  static void clear_source(std::string_view source);  // e.g. a panel that was hidden, a pad unplugged
  static void key_event(int code, bool down);         // seen by key_pressed from the next frame on

  // Folds the sources and the queued key events into this frame's values (engine, step 1).
  static void sample();
  static void reset();  // forget everything (scene tests, a new run)

  // What one sample took in: this frame's folded axes and the key events folded into it. The
  // tap (the recorder of --record, at most one) is told once a frame, at the end of sample().
  struct Sampled {
    const std::map<std::string, float, std::less<>>& axes;
    const std::vector<std::pair<int, bool>>& keys;
  };
  static void set_sample_tap(std::function<void(const Sampled&)> tap);
};

}  // namespace gw
