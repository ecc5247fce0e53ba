/*
 * Collects axis values and key events from the feeders and turns them into one consistent state
 * per frame. set_axis() and key_event() only store what they are given; sample() folds it into the
 * values that axis(), key_pressed() and key_held() return until the next sample. Bindings are kept
 * here for the feeders, with a revision number that tells them of a change.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"

namespace gw {

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return it->second;
  if (!name.empty() && !declared_.count(name) && !said_unknown_.count(name)) {
    said_unknown_.emplace(name);
    log::write("input: the axis \"" + std::string(name) +
               "\" is read, but no key, pad input or control is bound to it (a mistyped name?); it reads 0");
  }
  return 0.0f;
}

void Input::declare_axis(std::string_view name) {
  if (!name.empty() && !declared_.count(name)) declared_.emplace(name);
}

void Input::set_default_bindings(Bindings b) {
  defaults_ = b;
  set_bindings(std::move(b));
}

void Input::set_bindings(Bindings b) {
  bindings_ = std::move(b);
  for (const std::string& a : bindings_.axes()) declared_.insert(a);
  ++bindings_revision_;
}

void Input::grab_key(bool on) {
  grabbing_ = on;
  grabbed_.reset();
}

bool Input::offer_key(std::string_view key_name) {
  if (!grabbing_) return false;
  if (!grabbed_) grabbed_ = std::string(key_name);
  // Later keys are swallowed too while the grab is on, but only the first is kept.
  return true;
}

std::optional<std::string> Input::take_grabbed_key() {
  if (!grabbed_) return std::nullopt;
  std::optional<std::string> k = std::move(grabbed_);
  // A moved-from optional still counts as holding a value, so it is emptied explicitly.
  grabbed_.reset();
  grabbing_ = false;
  return k;
}

bool Input::key_pressed(int code) const { return pressed_.count(code) > 0; }
bool Input::key_held(int code) const { return held_.count(code) > 0; }

void Input::set_axis(std::string_view source, std::string_view name, float value) {
  auto& src = sources_[std::string(source)];
  // std::clamp lets NaN through, and a NaN would then spoil the magnitude comparison in sample().
  if (std::isnan(value)) value = 0.0f;
  src[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
  if (!declared_.count(name)) declared_.emplace(name);  // set by a control: not a mistyped name
}

void Input::clear_source(std::string_view source) {
  if (auto it = sources_.find(source); it != sources_.end()) sources_.erase(it);
}

void Input::key_event(int code, bool down) { queued_keys_.emplace_back(code, down); }

void Input::sample() {
  axes_.clear();
  for (const auto& [source, values] : sources_)
    for (const auto& [name, v] : values) {
      float& a = axes_[name];
      // On equal magnitudes the source first in name order wins: "keyboard" at -1 beats "pad 0" at
      // 1.
      if (std::abs(v) > std::abs(a)) a = v;
    }
  pressed_.clear();
  for (const auto& [code, down] : queued_keys_) {
    // A key that goes down and up within one frame is still pressed for that frame, though not
    // held.
    if (down && !held_.count(code)) pressed_.insert(code);
    if (down) held_.insert(code);
    else held_.erase(code);
  }
  // Sampled refers to the live containers, so the tap has to run before the queue is cleared and
  // must copy what it keeps.
  if (tap_) tap_(Sampled{axes_, queued_keys_});
  queued_keys_.clear();
}

void Input::set_sample_tap(std::function<void(const Sampled&)> t) { tap_ = std::move(t); }

void Input::reset() {
  std::function<void(const Sampled&)> tap = std::move(tap_);
  Bindings defaults = std::move(defaults_), bindings = std::move(bindings_);
  auto declared = std::move(declared_);
  const int revision = bindings_revision_;
  *this = Input{};
  tap_ = std::move(tap);
  defaults_ = std::move(defaults);
  bindings_ = std::move(bindings);
  declared_ = std::move(declared);
  // Counting on from the old revision, not from 0, makes KeyboardFeeder drop its held keys at the
  // next key event.
  bindings_revision_ = revision + 1;
}

}  // namespace gw
