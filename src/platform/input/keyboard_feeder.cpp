/*
 * Turns the window's key events into axis values under one Input source. handle_event() drops
 * auto-repeats, key() tracks which bound keys are held, and refresh() recomputes the affected axis
 * from that list. Losing focus or a change of bindings empties the list.
 */
#include "platform/input/keyboard_feeder.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/input/input.hpp"
#include "platform/window/window.hpp"

namespace gw {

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
  const Bindings& bindings = input_.bindings();
  // revision_ starts at -1, so the first key event passes here too, with nothing held yet.
  if (revision_ != input_.bindings_revision()) {
    release_all();
    revision_ = input_.bindings_revision();
  }
  const std::string name = SDL_GetKeyName(k);
  const Bindings::Key* bound = bindings.bound_to(name);
  if (!bound) return;
  const bool was = std::find(held_.begin(), held_.end(), name) != held_.end();
  // Ignores the release of a key that release_all() already dropped.
  if (down == was) return;
  if (down) held_.push_back(name);
  else std::erase(held_, name);
  refresh(bound->axis);
}

// Summing afresh avoids drift: with keys worth -1 and 1 held the axis is 0, and releasing the
// first gives 1.
void KeyboardFeeder::refresh(const std::string& axis) {
  float sum = 0.0f;
  for (const Bindings::Key& b : input_.bindings().keys)
    if (b.axis == axis && std::find(held_.begin(), held_.end(), b.key) != held_.end()) sum += b.value;
  input_.set_axis(kSource, axis, sum);  // Input clamps two keys of one direction to 1
}

}  // namespace gw
