#pragma once
// What the keys and a gamepad's sticks and buttons do, as data (a title file's "bindings"): each
// binding pushes a named axis toward a value while it is held. The axis names are the game's;
// this layer knows none of them and reads whatever the data names.
//
//   "keys":     [{"control": "lift_up", "label": "Lift up", "key": "W", "axis": "Lift", "value": 1}, ...]
//   "pad":      [{"pad": "righttrigger", "axis": "Lift", "value": 1}, {"pad": "b", ...}, ...]
//   "pad_keys": [{"pad": "start", "key": "Escape"}, ...]
//
// Keys are SDL's key names ("W", "Space", "PageUp"); pad inputs are SDL's game-controller names
// of axes ("leftx", "righty", "lefttrigger") and buttons ("a", "leftshoulder", "dpup"). Each key
// binding is a control of its own, named by `control` (what the player rebinds), and a key binds
// at most one control. A stick axis gives its shaped reading times `value`; a trigger or a button
// gives 0..1 times `value`; what several pad inputs give one axis adds up (so the two shoulders
// held together cancel). A "pad_keys" button presses that key once as the keyboard would (the
// UI's hotkeys).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace gw {

struct Bindings {
  struct Key {
    std::string control;  // what the player rebinds: "lift_up", ...
    std::string label;    // how the Settings panel names it
    std::string key;      // SDL's name of the key
    std::string axis;
    float value = 1.0f;  // -1..1, not 0
    bool operator==(const Key&) const = default;
  };
  struct Pad {
    std::string pad;  // SDL's name of a game-controller axis or button
    std::string axis;
    float value = 1.0f;
    bool operator==(const Pad&) const = default;
  };
  struct PadKey {
    std::string pad;  // a button
    std::string key;  // pressed once per press of the button
    bool operator==(const PadKey&) const = default;
  };
  std::vector<Key> keys;
  std::vector<Pad> pad;
  std::vector<PadKey> pad_keys;
  bool operator==(const Bindings&) const = default;

  // Reads them from a title file's "bindings"; throws std::invalid_argument saying what is wrong
  // (an unknown key or pad name, a value outside -1..1 or 0, a control or a key bound twice).
  static Bindings from_json(const nlohmann::json& j);

  // Every axis some binding pushes.
  std::set<std::string, std::less<>> axes() const;
  const Key* control(std::string_view name) const;
  Key* control(std::string_view name);
  const Key* bound_to(std::string_view key) const;  // the control the key is bound to, if any

  // Whether `key` is a name of a key SDL knows ("K", "Space", "Left"); its canonical spelling
  // (SDL's own, as the README and the panels write it) in `canonical`.
  static bool known_key(std::string_view key, std::string* canonical = nullptr);
};

}  // namespace gw
