#include "platform/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace gw {
namespace {

struct State {
  // source -> axis -> value
  std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> sources;
  std::map<std::string, float, std::less<>> axes;  // this frame's folded values
  std::vector<std::pair<int, bool>> queued_keys;
  std::set<int> held;
  std::set<int> pressed;
};

std::function<void(const Input::Sampled&)>& tap() {
  static std::function<void(const Input::Sampled&)> t;
  return t;
}

State& state() {
  static State s;
  return s;
}

}  // namespace

float Input::axis(std::string_view name) {
  const auto& axes = state().axes;
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

bool Input::key_pressed(int code) { return state().pressed.count(code) > 0; }
bool Input::key_held(int code) { return state().held.count(code) > 0; }

void Input::set_axis(std::string_view source, std::string_view name, float value) {
  auto& src = state().sources[std::string(source)];
  if (std::isnan(value)) value = 0.0f;
  src[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::clear_source(std::string_view source) {
  auto& sources = state().sources;
  if (auto it = sources.find(source); it != sources.end()) sources.erase(it);
}

void Input::key_event(int code, bool down) { state().queued_keys.emplace_back(code, down); }

void Input::sample() {
  State& s = state();
  s.axes.clear();
  for (const auto& [source, values] : s.sources)
    for (const auto& [name, v] : values) {
      float& a = s.axes[name];
      if (std::abs(v) > std::abs(a)) a = v;
    }
  s.pressed.clear();
  for (const auto& [code, down] : s.queued_keys) {
    if (down && !s.held.count(code)) s.pressed.insert(code);
    if (down) s.held.insert(code);
    else s.held.erase(code);
  }
  if (tap()) tap()(Sampled{s.axes, s.queued_keys});
  s.queued_keys.clear();
}

void Input::set_sample_tap(std::function<void(const Sampled&)> t) { tap() = std::move(t); }

void Input::reset() { state() = State{}; }

}  // namespace gw
