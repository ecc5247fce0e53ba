#include "platform/input/gamepad_feeder.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

float axis_of(SDL_GameController* c, SDL_GameControllerAxis a) {
  // -32768..32767; both ends count as the end.
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f, -1.0f, 1.0f);
}

float button(SDL_GameController* c, SDL_GameControllerButton b) {
  return SDL_GameControllerGetButton(c, b) ? 1.0f : 0.0f;
}

}  // namespace

GamepadFeeder::GamepadFeeder(Input& input) : input_(input) {
  // The offscreen driver has no window to take the focus, and SDL drops pad input without it.
  if (const char* driver = SDL_getenv("SDL_VIDEODRIVER"); driver && std::string(driver) == "offscreen")
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::write(std::string("gamepad: no game controllers (") + SDL_GetError() + ")");
    return;
  }
  available_ = true;
  refresh();
}

GamepadFeeder::~GamepadFeeder() {
  if (window_) window_->remove_event_listener(listener_);
  while (!pads_.empty()) close(pads_.begin()->first);
  if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadFeeder::attach(Window& window) {
  if (window_) window_->remove_event_listener(listener_);
  window_ = &window;
  listener_ = window.add_event_listener([this](const SDL_Event& e) { handle_event(e); });
}

void GamepadFeeder::handle_event(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) refresh();
}

void GamepadFeeder::refresh() {
  if (!available_) return;
  for (auto it = pads_.begin(); it != pads_.end();) {
    const int id = it->first;
    ++it;
    if (!SDL_GameControllerGetAttached(pads_[id].controller)) close(id);
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const int id = SDL_JoystickGetDeviceInstanceID(i);
    if (pads_.count(id)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) {
      log::write(std::string("gamepad: cannot open a controller (") + SDL_GetError() + ")");
      continue;
    }
    const char* name = SDL_GameControllerName(c);
    pads_[id] = Pad{c, "pad " + std::to_string(id)};
    log::write(std::string("gamepad: ") + (name ? name : "a controller") + " connected");
  }
}

void GamepadFeeder::close(int id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  input_.clear_source(it->second.source);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
}

float GamepadFeeder::shape(float raw, const Shape& s) {
  const float a = std::abs(raw);
  if (!(a > s.dead_zone)) return 0.0f;
  const float span = std::max(s.full - s.dead_zone, 0.01f);
  return std::copysign(std::min(1.0f, (a - s.dead_zone) / span), raw);
}

void GamepadFeeder::send_key(int keycode) {
  // As the keyboard would: the UI presses the button with this hotkey.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = keycode;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

void GamepadFeeder::sample_input() {
  if (!available_ || pads_.empty()) return;
  if (!window_) SDL_GameControllerUpdate();  // the window's event loop does it otherwise
  for (auto& [id, pad] : pads_) {
    SDL_GameController* c = pad.controller;
    const std::string& src = pad.source;
    input_.set_axis(src, "Steer", shape(axis_of(c, SDL_CONTROLLER_AXIS_LEFTX), stick));
    input_.set_axis(src, "ExcvatorForeArm", shape(axis_of(c, SDL_CONTROLLER_AXIS_LEFTY), stick));
    input_.set_axis(src, "ExcvatorBody", shape(axis_of(c, SDL_CONTROLLER_AXIS_RIGHTX), stick));
    input_.set_axis(src, "ExcvatorArm", shape(axis_of(c, SDL_CONTROLLER_AXIS_RIGHTY), stick));
    const float gas = shape(axis_of(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT), trigger);
    input_.set_axis(src, "Throttle", gas > 0.0f ? gas : -button(c, SDL_CONTROLLER_BUTTON_B));
    input_.set_axis(src, "Brake", shape(axis_of(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT), trigger));
    input_.set_axis(src, "ExcvatorHand",
                    button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) - button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    input_.set_axis(src, "Horizontal",
                    button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    input_.set_axis(src, "Vertical",
                    button(c, SDL_CONTROLLER_BUTTON_DPAD_UP) - button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    input_.set_axis(src, "Fire1", button(c, SDL_CONTROLLER_BUTTON_Y) - button(c, SDL_CONTROLLER_BUTTON_X));
    const bool start = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START);
    const bool a = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    if (start && !pad.start) send_key(SDLK_ESCAPE);
    if (a && !pad.a) send_key(SDLK_RETURN);
    pad.start = start;
    pad.a = a;
  }
}

}  // namespace gw
