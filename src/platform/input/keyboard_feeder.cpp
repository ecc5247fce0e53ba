#include "platform/input/keyboard_feeder.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/input/input.hpp"
#include "platform/window/window.hpp"

namespace gw {

const std::vector<KeyboardFeeder::Binding>& KeyboardFeeder::bindings() {
  // Driving under the left hand (W A S D, Space); the arm under the right, around I J K L
  // (swing J L, boom up I / down K, arm out O / in U, bucket curl M / dump N); the free camera
  // on the arrows and Page Up/Down. A joint's positive step lowers the boom and pulls the arm
  // in on every machine, so "up" and "out" are the negative ends of those axes.
  static const std::vector<Binding> table = {
      {SDLK_w, "Throttle", 1.0f},        {SDLK_s, "Throttle", -1.0f},
      {SDLK_a, "Steer", -1.0f},          {SDLK_d, "Steer", 1.0f},
      {SDLK_SPACE, "Brake", 1.0f},       {SDLK_j, "ExcvatorBody", -1.0f},
      {SDLK_l, "ExcvatorBody", 1.0f},    {SDLK_i, "ExcvatorArm", -1.0f},
      {SDLK_k, "ExcvatorArm", 1.0f},     {SDLK_o, "ExcvatorForeArm", -1.0f},
      {SDLK_u, "ExcvatorForeArm", 1.0f}, {SDLK_m, "ExcvatorHand", 1.0f},
      {SDLK_n, "ExcvatorHand", -1.0f},   {SDLK_LEFT, "Horizontal", -1.0f},
      {SDLK_RIGHT, "Horizontal", 1.0f},  {SDLK_UP, "Vertical", 1.0f},
      {SDLK_DOWN, "Vertical", -1.0f},    {SDLK_PAGEUP, "Fire1", 1.0f},
      {SDLK_PAGEDOWN, "Fire1", -1.0f},
  };
  return table;
}

KeyboardFeeder::~KeyboardFeeder() {
  if (window_) window_->remove_event_listener(listener_);
  input_.clear_source(kSource);
}

void KeyboardFeeder::attach(Window& window) {
  if (window_) window_->remove_event_listener(listener_);
  window_ = &window;
  listener_ = window.add_event_listener([this](const SDL_Event& e) { handle_event(e); });
}

void KeyboardFeeder::handle_event(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    if (!e.key.repeat) key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    release_all();
  }
}

void KeyboardFeeder::release_all() {
  held_.clear();
  input_.clear_source(kSource);
}

void KeyboardFeeder::key(SDL_Keycode k, bool down) {
  const auto& table = bindings();
  const auto bound = std::find_if(table.begin(), table.end(), [k](const Binding& b) { return b.key == k; });
  if (bound == table.end()) return;
  const bool was = std::find(held_.begin(), held_.end(), k) != held_.end();
  if (down == was) return;
  if (down) held_.push_back(k);
  else std::erase(held_, k);
  refresh(bound->axis);
}

void KeyboardFeeder::refresh(const char* axis) {
  float sum = 0.0f;
  for (const Binding& b : bindings())
    if (std::strcmp(b.axis, axis) == 0 && std::find(held_.begin(), held_.end(), b.key) != held_.end()) sum += b.value;
  input_.set_axis(kSource, axis, sum);  // Input clamps two keys of one direction to 1
}

}  // namespace gw
