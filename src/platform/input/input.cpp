#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace gw {

float Input::axis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second;
}

bool Input::key_pressed(int code) const { return pressed_.count(code) > 0; }
bool Input::key_held(int code) const { return held_.count(code) > 0; }

void Input::set_axis(std::string_view source, std::string_view name, float value) {
  auto& src = sources_[std::string(source)];
  if (std::isnan(value)) value = 0.0f;
  src[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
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
      if (std::abs(v) > std::abs(a)) a = v;
    }
  pressed_.clear();
  for (const auto& [code, down] : queued_keys_) {
    if (down && !held_.count(code)) pressed_.insert(code);
    if (down) held_.insert(code);
    else held_.erase(code);
  }
  if (tap_) tap_(Sampled{axes_, queued_keys_});
  queued_keys_.clear();
}

void Input::set_sample_tap(std::function<void(const Sampled&)> t) { tap_ = std::move(t); }

void Input::reset() {
  std::function<void(const Sampled&)> tap = std::move(tap_);
  *this = Input{};
  tap_ = std::move(tap);
}

}  // namespace gw
