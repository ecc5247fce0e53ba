/*
 * Turns the bindings data into checked lists and answers lookups on them. Reading goes through
 * small helpers that validate one field each and throw with the offending entry in the message, so
 * the caller gets either a complete Bindings or an exception. Key names are converted to SDL's own
 * spelling on the way in, and the duplicate check and later lookups depend on that.
 */
#include "platform/input/bindings.hpp"

#include <SDL.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace gw {
namespace {

std::string text_of(const nlohmann::json& entry, const char* field) {
  const auto it = entry.find(field);
  if (it == entry.end() || !it->is_string() || it->get<std::string>().empty())
    throw std::invalid_argument(std::string("a binding without \"") + field + "\": " + entry.dump());
  return it->get<std::string>();
}

// A missing value means a full push of 1. Zero is refused because such a binding would never move
// its axis, and the negated range test also turns away NaN.
float value_of(const nlohmann::json& entry) {
  const auto it = entry.find("value");
  if (it == entry.end()) return 1.0f;
  if (!it->is_number()) throw std::invalid_argument("a binding's \"value\" is not a number: " + entry.dump());
  const double v = it->get<double>();
  if (!(v >= -1.0 && v <= 1.0) || v == 0.0)
    throw std::invalid_argument("a binding's \"value\" is not in -1..1 or is 0: " + entry.dump());
  return static_cast<float>(v);
}

// Stores the canonical spelling, so "w" and "W" both become "W" and count as the same key.
std::string key_of(const nlohmann::json& entry) {
  std::string key = text_of(entry, "key"), canonical;
  if (!Bindings::known_key(key, &canonical)) throw std::invalid_argument("no key is called \"" + key + "\"");
  return canonical;
}

bool pad_axis(const std::string& name) {
  return SDL_GameControllerGetAxisFromString(name.c_str()) != SDL_CONTROLLER_AXIS_INVALID;
}

bool pad_button(const std::string& name) {
  return SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

// A missing list reads as empty. The empty array is static because a reference is returned, and a
// local one would be gone by the time the caller loops over it.
const nlohmann::json& list(const nlohmann::json& j, const char* name) {
  static const nlohmann::json none = nlohmann::json::array();
  const auto it = j.find(name);
  if (it == j.end()) return none;
  if (!it->is_array()) throw std::invalid_argument(std::string("\"") + name + "\" is not a list");
  return *it;
}

}  // namespace

// The copy gives SDL a null-terminated string, which a string_view does not promise. For an
// unknown key the output is left untouched.
bool Bindings::known_key(std::string_view key, std::string* canonical) {
  const SDL_Keycode k = SDL_GetKeyFromName(std::string(key).c_str());
  if (k == SDLK_UNKNOWN) return false;
  if (canonical) *canonical = SDL_GetKeyName(k);
  return true;
}

Bindings Bindings::from_json(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("the bindings are not an object");
  Bindings b;
  for (const auto& e : list(j, "keys")) {
    if (!e.is_object()) throw std::invalid_argument("a key binding is not an object: " + e.dump());
    Key k{text_of(e, "control"), e.value("label", std::string()), key_of(e), text_of(e, "axis"), value_of(e)};
    if (k.label.empty()) k.label = k.control;
    // Both duplicate checks run before the entry is added, as it would otherwise find itself.
    if (b.control(k.control)) throw std::invalid_argument("the control \"" + k.control + "\" is bound twice");
    if (const Key* other = b.bound_to(k.key))
      throw std::invalid_argument("the key " + k.key + " is bound to both \"" + other->control + "\" and \"" +
                                  k.control + "\"");
    b.keys.push_back(std::move(k));
  }
  for (const auto& e : list(j, "pad")) {
    if (!e.is_object()) throw std::invalid_argument("a pad binding is not an object: " + e.dump());
    // Repeated inputs or axes are allowed here, since several pad inputs may add up on one axis.
    Pad p{text_of(e, "pad"), text_of(e, "axis"), value_of(e)};
    if (!pad_axis(p.pad) && !pad_button(p.pad))
      throw std::invalid_argument("a game controller has no axis or button \"" + p.pad + "\"");
    b.pad.push_back(std::move(p));
  }
  for (const auto& e : list(j, "pad_keys")) {
    if (!e.is_object()) throw std::invalid_argument("a pad key is not an object: " + e.dump());
    PadKey p{text_of(e, "pad"), key_of(e)};
    // Only buttons qualify, so an axis name such as "leftx" is refused here although the pad list
    // accepts it.
    if (!pad_button(p.pad)) throw std::invalid_argument("a game controller has no button \"" + p.pad + "\"");
    b.pad_keys.push_back(std::move(p));
  }
  return b;
}

// An axis pushed by several bindings appears once. Pad keys are left out because they press a key
// and name no axis.
std::set<std::string, std::less<>> Bindings::axes() const {
  std::set<std::string, std::less<>> out;
  for (const Key& k : keys) out.insert(k.axis);
  for (const Pad& p : pad) out.insert(p.axis);
  return out;
}

const Bindings::Key* Bindings::control(std::string_view name) const {
  for (const Key& k : keys)
    if (k.control == name) return &k;
  return nullptr;
}

// Lets a caller edit a binding in place. The checks in from_json do not run again, so whoever
// changes the key must keep it canonical and bound once.
Bindings::Key* Bindings::control(std::string_view name) {
  for (Key& k : keys)
    if (k.control == name) return &k;
  return nullptr;
}

// Compares spelling exactly, so pass the canonical name from known_key: with "W" stored, "w" finds
// nothing.
const Bindings::Key* Bindings::bound_to(std::string_view key) const {
  for (const Key& k : keys)
    if (k.key == key) return &k;
  return nullptr;
}

}  // namespace gw
