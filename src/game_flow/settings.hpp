#pragma once
// The player's settings: music and effects volume, camera sensitivity and invert, the size of
// the on-screen controls, the minimap turning with the machine, and the graphics quality (kept
// here for the renderer to read). One object for the run, created on first use and read from
// the settings table of the progress store's file: never among the progress keys.
//
// Each setting is kept as text. A row that does not read as its setting (a volume of "loud", a
// size outside 0.8-1.4, a quality that is not low, medium or high) falls back to the default,
// with a log line naming it; the others are kept. Save() writes every setting at once. The
// rows are named after the fields ("musicVolume", ...), the quality's "graphics_quality".
//
// Rebound keys: one row per control the player rebound ("key.boom_up" = "T"), on top of the
// title's bindings (Input's defaults); an empty row is the default. A row naming no key, or a
// control the title does not have, or a key another control holds, falls back to the default
// with a log line. Rebinding a key that another control holds swaps the two; the keys the
// screens use (pause, go on, the speed keys, ...) are refused.

#include <map>
#include <memory>
#include <string>

namespace gw {
class Engine;
class Input;
class SettingsTable;
}  // namespace gw

class Settings {
public:
  static constexpr float kMinControlSize = 0.8f;
  static constexpr float kMaxControlSize = 1.4f;
  static constexpr float kMinSensitivity = 0.25f;
  static constexpr float kMaxSensitivity = 3.0f;

  struct Values {
    float musicVolume = 0.8f;                 // 0-1
    float effectsVolume = 1.0f;               // 0-1
    float cameraSensitivity = 1.0f;           // times the normal speed, 0.25-3
    bool cameraInvert = false;                // up on the stick or drag lowers the view
    float controlSize = 1.0f;                 // the on-screen controls, 0.8-1.4 times their size
    bool minimapHeadingUp = false;            // the map turns with the machine; else north stays up
    std::string graphicsQuality = "medium";   // "low", "medium" or "high"
    std::map<std::string, std::string> keys;  // control -> SDL key name, where the player rebound it
    bool operator==(const Values&) const = default;
  };

  // The single object, read from the store's file on first use.
  static Settings& Instance();
  // Drops it, so the next Instance() reads again (a restart, another title's store, tests).
  static void Forget();

  const Values& values() const { return v_; }
  Values& edit() { return v_; }  // change, then Save()
  void Save();                   // every setting into the table, then to disk
  void ResetToDefaults();        // the defaults, saved (the keys too: ApplyKeys puts them in force)

  // Puts the title's bindings with the rebound keys on top in force in `input`.
  void ApplyKeys(gw::Input& input);
  // Binds `key` (SDL's name) to `control`, saved and in force.
  struct Rebound {
    enum Outcome { Bound, Swapped, Refused } outcome = Refused;
    std::string key;    // SDL's spelling of the key
    std::string other;  // Swapped: the control that got the old key; Refused: why
  };
  Rebound Rebind(gw::Input& input, const std::string& control, const std::string& key);
  // Keys kept for the screens' own use, never bound to a control.
  static bool Reserved(const std::string& key);
  // Puts them into the running game: the music and effects volumes, and in the scene of
  // `engine` the minimaps' heading, the follow cameras' sensitivity and invert, and the size of
  // the on-screen controls of the game manager's play panel.
  void ApplyToScene(const gw::Engine& engine) const;
  // Hands the graphics quality to the renderer of `engine` (none headless). Not part of
  // ApplyToScene: a run started with --quality keeps that one until the player picks another.
  void ApplyQuality(const gw::Engine& engine) const;

  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

private:
  Settings();
  void Load();

  Values v_;
  std::unique_ptr<gw::SettingsTable> table_;
};
