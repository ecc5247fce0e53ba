#pragma once
// Named control axes and keys, the same for every way of playing: on-screen buttons and
// joysticks, the keyboard, a gamepad, the autopilot. Each feeder is a source that holds its own
// value per axis until it changes it; once a frame the engine folds them: an axis reads the
// value of largest magnitude among the sources (so a held on-screen button gives full
// deflection whatever else is idle), clamped to [-1, 1].
//
// The axis names are the game's: its title file binds them to keys and pad inputs (Bindings,
// set here for the keyboard and gamepad feeders to read), its scenes name them on the on-screen
// controls and on what reads them. An axis that is read but that no binding pushes, no control
// declared and no source ever set is a mistyped name: the first read of it says so in the log,
// once, and it reads 0.
// Key codes are those of the keyboard's number row and letters in ASCII ('0' = 48, '7' = 55).
//
// A key grab (the Settings panel waiting for the key to bind) takes the next key pressed before
// the bindings and the UI's hotkeys see it: the window offers each key it gets while one is on.
//
// Each engine owns one (Engine::input(); components reach it with input()).

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/bindings.hpp"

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
  void declare_axis(std::string_view name);    // a control that sets it exists (an on-screen button)

  // ---- Bindings (kept by reset()) ----
  // The title's bindings, in force until set_bindings() puts others (the player's) on top.
  void set_default_bindings(Bindings b);
  const Bindings& default_bindings() const { return defaults_; }
  void set_bindings(Bindings b);  // the ones in force; declares their axes too
  const Bindings& bindings() const { return bindings_; }
  // Goes up whenever the bindings change, so what shows them knows to show them again.
  int bindings_revision() const { return bindings_revision_; }

  // ---- Key grab ----
  void grab_key(bool on);  // from on, the next key pressed is kept for take_grabbed_key()
  bool grabbing_key() const { return grabbing_; }
  // A key went down (SDL's name): true when the grab took it, and nothing else may act on it.
  bool offer_key(std::string_view key_name);
  // The key the grab took, once; the grab ends with it.
  std::optional<std::string> take_grabbed_key();

  // Folds the sources and the queued key events into this frame's values (engine, step 1).
  void sample();
  void reset();  // forget everything (a new run); the tap, the bindings and the declared axes stay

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
  Bindings defaults_;
  Bindings bindings_;
  int bindings_revision_ = 0;
  std::set<std::string, std::less<>> declared_;
  mutable std::set<std::string, std::less<>> said_unknown_;  // mistyped names already logged
  bool grabbing_ = false;
  std::optional<std::string> grabbed_;
};

}  // namespace gw
