#include "game_flow/settings.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>
#include <algorithm>

#include "game_flow/game_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/render/minimap.hpp"
#include "platform/render/renderer.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/store/settings_table.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/rect_transform.hpp"

namespace {

std::unique_ptr<Settings>& instance() {
  static std::unique_ptr<Settings> s;
  return s;
}

std::optional<float> number_in(const std::string& text, float low, float high) {
  float v = 0.0f;
  const char* end = text.data() + text.size();
#if defined(__cpp_lib_to_chars)
  const auto [at, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || at != end || !std::isfinite(v) || v < low || v > high) return std::nullopt;
#else
  // A standard library without floating-point from_chars (the browser build's): strtof, which
  // also takes what from_chars would not (leading spaces, a sign, hex), so those are refused here.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-') ||
      text.find_first_of("xXpP") != std::string::npos)
    return std::nullopt;
  char* at = nullptr;
  v = std::strtof(text.c_str(), &at);
  if (at != end || !std::isfinite(v) || v < low || v > high) return std::nullopt;
#endif
  return v;
}

std::optional<bool> flag(const std::string& text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

constexpr std::string_view kKeyRow = "key.";  // + the control's name

// The keys the screens answer themselves: pause and back, go on, the game speeds, the work and
// hammer button, the inspector, full screen.
constexpr std::string_view kReservedKeys[] = {"Escape", "Return", "7", "8", "9", "0", "H", "F1", "F11"};

bool is_quality(const std::string& q) { return q == "low" || q == "medium" || q == "high"; }

// Reads `key` into `field`; a row that does not read keeps the default and says so.
template <class T, class Parse>
void read(const gw::SettingsTable& table, const char* key, T& field, Parse parse, const std::string& shown_default) {
  const std::optional<std::string> text = table.get(key);
  if (!text) return;
  if (const auto v = parse(*text)) {
    field = *v;
    return;
  }
  gw::log::write(std::string("settings: the stored \"") + key + "\" (\"" + *text +
                 "\") does not read; using the default " + shown_default);
}

// ---- The size of the on-screen controls ----

bool is_control(const gw::SceneObject& o) {
  return o.get_component<gw::Button>() || o.get_component<gw::AxisButton>() || o.get_component<gw::Joystick>();
}

bool holds_control(const gw::SceneObject& o) {
  if (is_control(o)) return true;
  for (const auto& c : o.children())
    if (holds_control(*c)) return true;
  return false;
}

// The controls along the bottom edge, where the thumbs are: each group of them pinned to one
// point of that edge (the driving controls in the left corner, the arm panel in the right)
// grows about its pivot, so a group in a corner stays in its corner. A layer stretched over the
// screen leaves it to the groups it holds. The pause button and the objective line up top keep
// their size.
void bottom_controls(gw::SceneObject& o, std::vector<gw::RectTransform*>& out) {
  if (!holds_control(o)) return;
  gw::RectTransform* rt = o.get_component<gw::RectTransform>();
  if (rt && rt->anchor_min == rt->anchor_max) {
    if (rt->anchor_min.size() == 2 && rt->anchor_min[1] == 1.0f) out.push_back(rt);
    return;
  }
  for (const auto& c : o.children()) bottom_controls(*c, out);
}

// As large as asked, but no larger than lets the widest group of each bottom corner fit side by
// side on the reference screen (the arm panel and the driving controls are up together).
void scale_controls(gw::SceneObject& play, float size) {
  constexpr float kReferenceWidth = 1280.0f, kGap = 16.0f;
  std::vector<gw::RectTransform*> groups;
  bottom_controls(play, groups);
  float left = 0.0f, right = 0.0f, margins = 0.0f;
  float left_margin = 0.0f, right_margin = 0.0f;
  for (const gw::RectTransform* rt : groups) {
    const float width = rt->size_xy().x, from = rt->offset_xy().x;
    if (rt->anchor_min[0] == 0.0f) left = std::max(left, width), left_margin = std::max(left_margin, from);
    if (rt->anchor_min[0] == 1.0f) right = std::max(right, width), right_margin = std::max(right_margin, -from);
  }
  margins = left_margin + right_margin + kGap;
  float s = size;
  if (left > 0.0f && right > 0.0f) s = std::min(s, std::max(1.0f, (kReferenceWidth - margins) / (left + right)));
  for (gw::RectTransform* rt : groups) rt->scale = s;
}

}  // namespace

Settings& Settings::Instance() {
  auto& s = instance();
  if (!s) {
    s.reset(new Settings());
    s->Load();
  }
  return *s;
}

void Settings::Forget() { instance().reset(); }

Settings::Settings() = default;
Settings::~Settings() = default;

void Settings::Load() {
  // The table lives in the store's file once the store has made it; a store running from
  // memory keeps the settings in memory too.
  gw::KeyValueStore& store = gw::KeyValueStore::global();
  table_ = std::make_unique<gw::SettingsTable>(store.persistent() && !store.read_only() ? store.path() : std::string());
  const Values d;
  v_ = d;
  auto in = [](float low, float high) { return [=](const std::string& t) { return number_in(t, low, high); }; };
  read(*table_, "musicVolume", v_.musicVolume, in(0.0f, 1.0f), number_text(d.musicVolume));
  read(*table_, "effectsVolume", v_.effectsVolume, in(0.0f, 1.0f), number_text(d.effectsVolume));
  read(*table_, "cameraSensitivity", v_.cameraSensitivity, in(kMinSensitivity, kMaxSensitivity),
       number_text(d.cameraSensitivity));
  read(*table_, "cameraInvert", v_.cameraInvert, flag, "0");
  read(*table_, "controlSize", v_.controlSize, in(kMinControlSize, kMaxControlSize), number_text(d.controlSize));
  read(*table_, "minimapHeadingUp", v_.minimapHeadingUp, flag, "0");
  read(
      *table_, "graphics_quality", v_.graphicsQuality,
      [](const std::string& t) { return is_quality(t) ? std::optional<std::string>(t) : std::nullopt; },
      d.graphicsQuality);
  for (const auto& [row, text] : table_->rows()) {
    if (row.rfind(kKeyRow, 0) != 0 || text.empty()) continue;
    std::string key;
    if (gw::Bindings::known_key(text, &key)) v_.keys[row.substr(kKeyRow.size())] = key;
    else gw::log::write("settings: the stored \"" + row + "\" (\"" + text + "\") names no key; using the default key");
  }
  gw::Audio::set_volumes(v_.musicVolume, v_.effectsVolume);
}

bool Settings::Reserved(const std::string& key) {
  for (const std::string_view r : kReservedKeys)
    if (key == r) return true;
  return false;
}

void Settings::ApplyKeys(gw::Input& input) {
  const gw::Bindings& defaults = input.default_bindings();
  gw::Bindings b = defaults;
  auto drop = [&](const std::string& control, const std::string& why) {
    gw::log::write("settings: the stored \"" + std::string(kKeyRow) + control + "\" (\"" + v_.keys[control] +
                   "\"): " + why + "; using the default key");
    v_.keys.erase(control);
    if (gw::Bindings::Key* k = b.control(control))
      if (const gw::Bindings::Key* d = defaults.control(control)) k->key = d->key;
  };
  for (const auto& [control, key] : std::map<std::string, std::string>(v_.keys)) {
    if (gw::Bindings::Key* k = b.control(control); !k) drop(control, "the game has no such control");
    else if (Reserved(key)) drop(control, key + " is kept for the screens");
    else k->key = key;
  }
  // Two controls on one key: the rebound one goes back to its default, until none shares.
  for (bool shared = true; shared;) {
    shared = false;
    for (std::size_t i = 0; i < b.keys.size() && !shared; ++i)
      for (std::size_t j = i + 1; j < b.keys.size() && !shared; ++j) {
        if (b.keys[i].key != b.keys[j].key) continue;
        const gw::Bindings::Key& moved = v_.keys.count(b.keys[j].control) ? b.keys[j] : b.keys[i];
        const gw::Bindings::Key& other = &moved == &b.keys[j] ? b.keys[i] : b.keys[j];
        drop(moved.control, moved.key + " is " + other.label + "'s too");
        shared = true;
      }
  }
  input.set_bindings(std::move(b));
}

Settings::Rebound Settings::Rebind(gw::Input& input, const std::string& control, const std::string& key) {
  Rebound r;
  gw::Bindings b = input.bindings();
  gw::Bindings::Key* k = b.control(control);
  if (!gw::Bindings::known_key(key, &r.key)) {
    r.other = "no such key";
    return r;
  }
  if (!k) {
    r.other = "no such control";
    return r;
  }
  if (Reserved(r.key)) {
    r.other = r.key + " is kept for the screens";
    return r;
  }
  r.outcome = Rebound::Bound;
  for (gw::Bindings::Key& holder : b.keys)
    if (holder.key == r.key && &holder != k) {
      holder.key = k->key;  // the other control takes this one's old key
      r.outcome = Rebound::Swapped;
      r.other = holder.label;
    }
  k->key = r.key;
  // Kept: every control whose key is not the title's.
  v_.keys.clear();
  for (const gw::Bindings::Key& now : b.keys)
    if (const gw::Bindings::Key* d = input.default_bindings().control(now.control); !d || d->key != now.key)
      v_.keys[now.control] = now.key;
  Save();
  input.set_bindings(std::move(b));
  return r;
}

void Settings::Save() {
  gw::SettingsTable& t = *table_;
  t.set("musicVolume", number_text(v_.musicVolume));
  t.set("effectsVolume", number_text(v_.effectsVolume));
  t.set("cameraSensitivity", number_text(v_.cameraSensitivity));
  t.set("cameraInvert", v_.cameraInvert ? "1" : "0");
  t.set("controlSize", number_text(v_.controlSize));
  t.set("minimapHeadingUp", v_.minimapHeadingUp ? "1" : "0");
  t.set("graphics_quality", v_.graphicsQuality);
  // A control back on its default key keeps an empty row: nothing to read next time.
  for (const auto& [row, text] : std::map<std::string, std::string>(t.rows()))
    if (row.rfind(kKeyRow, 0) == 0 && !v_.keys.count(row.substr(kKeyRow.size()))) t.set(row, "");
  for (const auto& [control, key] : v_.keys) t.set(std::string(kKeyRow) + control, key);
  t.flush();
}

void Settings::ApplyToScene(const gw::Engine& engine) const {
  gw::Audio::set_volumes(v_.musicVolume, v_.effectsVolume);
  for (gw::Minimap* m : engine.find_components<gw::Minimap>(true)) m->heading_up = v_.minimapHeadingUp;
  for (gw::FollowCamera* c : engine.find_components<gw::FollowCamera>(true)) {
    c->sensitivity = v_.cameraSensitivity;
    c->invert_tilt = v_.cameraInvert;
  }
  if (const GameManager* gm = GameManager::of(engine))
    if (gw::SceneObject* play = gm->pnGamePlay.get()) scale_controls(*play, v_.controlSize);
}

void Settings::ApplyQuality(const gw::Engine& engine) const {
  gw::Renderer* r = engine.service<gw::Renderer>();
  if (const auto q = gw::Renderer::parse_quality(v_.graphicsQuality); r && q) r->set_quality(*q);
}

void Settings::ResetToDefaults() {
  v_ = Values{};
  Save();
}
