/*
 * Turns the panel's button numbers into edits of the one Settings object and writes the values
 * back into the rows as text. A step changes the value in place, saves it, puts it into the scene
 * and redraws the rows. Binding a key spans frames: button 15 starts the grab, on_frame picks up
 * the key and passes it to Settings::Rebind, and the outcome becomes the note. control_ is an
 * index into the bindings in force, taken modulo their count wherever it is used.
 */
#include "game_flow/settings_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "game_flow/settings.hpp"
#include "platform/input/input.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/text.hpp"

namespace {

constexpr float kVolumeStep = 0.1f;
constexpr float kSensitivityStep = 0.25f;
constexpr float kSizeStep = 0.1f;

// Stepped values land on whole steps, so ten steps down from 1 reach 0 exactly.
float stepped(float v, float step, int dir, float low, float high) {
  // An off-step value is pulled onto a step as well: 0.84 going up by 0.1 is 8.4 + 1, rounded to
  // 9, so 0.9. The clamp comes last, so a control size of 1.4 going up stays at 1.4.
  return std::clamp(std::round(v / step + static_cast<float>(dir)) * step, low, high);
}

// Rounded, not cut off: a float holds 0.7 only nearly, and cutting could show one percent too
// little.
std::string percent(float v) { return std::to_string(std::lround(v * 100.0f)) + "%"; }

std::string times(float v) {
  // A value within 0.25 to 3 takes five characters, as in "1.25x"; snprintf would cut a longer
  // text to fit.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2fx", static_cast<double>(v));
  return buf;
}

std::string on_off(bool b) { return b ? "On" : "Off"; }

// Goes round low, medium, high and back to low; a word that is none of these also leads to low.
std::string next_quality(const std::string& q) {
  if (q == "low") return "medium";
  if (q == "medium") return "high";
  return "low";
}

}  // namespace

void SettingsPanel::on_enable() { show_values(); }

void SettingsPanel::on_disable() {
  // Closing the panel while it waits must end the grab, which lives in the input and would
  // otherwise go on holding keys back from the game.
  if (input().grabbing_key()) input().grab_key(false);
  note_.clear();
}

void SettingsPanel::btnOpen() {
  object().set_active(true);
  // Refreshed here as well, so that the rows are current even if the panel was already on.
  show_values();
}

void SettingsPanel::btnClose() { object().set_active(false); }

void SettingsPanel::btnStep(int which) {
  Settings& s = Settings::Instance();
  Settings::Values& v = s.edit();
  switch (which) {
    case 1:
    case 2: v.musicVolume = stepped(v.musicVolume, kVolumeStep, which == 1 ? -1 : 1, 0.0f, 1.0f); break;
    case 3:
    case 4: v.effectsVolume = stepped(v.effectsVolume, kVolumeStep, which == 3 ? -1 : 1, 0.0f, 1.0f); break;
    case 5:
    case 6:
      v.cameraSensitivity = stepped(v.cameraSensitivity, kSensitivityStep, which == 5 ? -1 : 1,
                                    Settings::kMinSensitivity, Settings::kMaxSensitivity);
      break;
    case 7: v.cameraInvert = !v.cameraInvert; break;
    case 8:
    case 9:
      v.controlSize =
          stepped(v.controlSize, kSizeStep, which == 8 ? -1 : 1, Settings::kMinControlSize, Settings::kMaxControlSize);
      break;
    case 10: v.minimapHeadingUp = !v.minimapHeadingUp; break;
    case 11: v.graphicsQuality = next_quality(v.graphicsQuality); break;
    case 12:
      // The reset saves by itself, hence no Save() below, but the default keys only take effect
      // through ApplyKeys.
      s.ResetToDefaults();
      s.ApplyKeys(input());
      note_.clear();
      break;
    case 13:
    case 14:
    case 15: {
      const std::size_t n = input().bindings().keys.size();
      // Without bindings there is nothing to show or bind, and the modulo below would divide by
      // zero.
      if (n == 0) return;
      if (which == 15) {
        input().grab_key(true);
        note_ = "Press a key for " + input().bindings().keys[control_ % n].label;
      } else {
        // Adding n - 1 steps back without taking the unsigned index below zero: with 5 controls, 0
        // becomes 4.
        control_ = (control_ + (which == 13 ? n - 1 : 1)) % n;
        // Moving on ends the wait, or the next key would be bound to a control the player did not
        // ask for.
        if (input().grabbing_key()) input().grab_key(false);
        note_.clear();
      }
      show_keys();
      // Leaves before the common save and apply: no setting has changed yet, and Rebind saves the
      // key itself.
      return;
    }
    default: return;  // not a button of the panel
  }
  if (which != 12) s.Save();
  s.ApplyToScene(engine());
  if (which == 11 || which == 12) s.ApplyQuality(engine());  // the player's pick outlasts --quality
  show_values();
}

void SettingsPanel::show_values() {
  const Settings::Values& v = Settings::Instance().values();
  auto put = [this](const char* row, const std::string& text) {
    if (gw::SceneObject* o = object().find_child(std::string("Rows/") + row + "/Value"))
      if (auto* t = o->get_component<gw::Text>()) t->text = text;
  };
  put("Music", percent(v.musicVolume));
  put("Effects", percent(v.effectsVolume));
  put("Sensitivity", times(v.cameraSensitivity));
  put("Invert", on_off(v.cameraInvert));
  put("ControlSize", times(v.controlSize));
  put("HeadingUp", on_off(v.minimapHeadingUp));
  std::string q = v.graphicsQuality;
  // Plain ASCII arithmetic, right for a lowercase first letter: "medium" becomes "Medium".
  if (!q.empty()) q[0] = static_cast<char>(q[0] - 'a' + 'A');
  put("Quality", q);
  show_keys();
}

// ---- Key bindings ---------------------------------------------------------------------------

void SettingsPanel::on_frame() {
  const std::optional<std::string> key = input().take_grabbed_key();
  if (!key) return;
  const auto& keys = input().bindings().keys;
  if (keys.empty()) return;
  const gw::Bindings::Key& k = keys[control_ % keys.size()];
  // Copied before Rebind, which changes the bindings that k refers into; the note still needs the
  // old key afterwards.
  const std::string control = k.control, label = k.label, old = k.key;
  const Settings::Rebound r = Settings::Instance().Rebind(input(), control, *key);
  switch (r.outcome) {
    case Settings::Rebound::Bound: note_ = label + " is now " + r.key; break;
    case Settings::Rebound::Swapped: note_ = label + " is now " + r.key + "; " + r.other + " took " + old; break;
    // For a refusal r.other holds the reason, not a control.
    case Settings::Rebound::Refused: note_ = r.other + ": " + label + " keeps " + old; break;
  }
  show_keys();
}

void SettingsPanel::show_keys() {
  auto put = [this](const char* at, const std::string& text) {
    if (gw::SceneObject* o = object().find_child(at))
      if (auto* t = o->get_component<gw::Text>()) t->text = text;
  };
  const auto& keys = input().bindings().keys;
  const gw::Bindings::Key* k = keys.empty() ? nullptr : &keys[control_ % keys.size()];
  // While waiting, the dots stand in for the key, as in "Boom up: ..."; with no bindings the row
  // is blank.
  put("Rows/Keys/Value", k ? k->label + ": " + (input().grabbing_key() ? std::string("...") : k->key) : "");
  put("Rows/Keys/Note", note_);
}

GW_COMPONENT(SettingsPanel, [](gw::TypeBuilder<SettingsPanel>& t) {
  t.method("btnOpen", &SettingsPanel::btnOpen);
  t.method("btnClose", &SettingsPanel::btnClose);
  t.method("btnStep", &SettingsPanel::btnStep);
});
