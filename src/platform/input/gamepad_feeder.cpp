/*
 * Feeds each connected game controller into Input as its own source. Construction starts SDL's
 * controller subsystem and opens the pads already there; device events then call refresh(), which
 * closes unplugged pads and opens new ones. Each sample_input() reads the open pads through the
 * current bindings, sets their axes and pushes key events for newly pressed buttons. If the
 * subsystem did not start, refresh() and sample_input() return at once.
 */
#include "platform/input/gamepad_feeder.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

// The division takes -32768 to about -1.00003, so the clamp is what makes the negative end exactly
// -1.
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
  // On failure available_ stays false, which also keeps the destructor from quitting a subsystem
  // that was never started.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::write(std::string("gamepad: no game controllers (") + SDL_GetError() + ")");
    return;
  }
  available_ = true;
  refresh();
}

GamepadFeeder::~GamepadFeeder() {
  // The listener holds this, so it goes first; the pads are then closed while the subsystem they
  // belong to still runs.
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
    // Step on before close() erases the entry: erasing from a map invalidates only the iterator to
    // the erased element.
    ++it;
    if (!SDL_GameControllerGetAttached(pads_[id].controller)) close(id);
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // The index i shifts as devices come and go, while the instance id stays with a device as long
    // as it is connected, so pads_ is keyed by the id.
    const int id = SDL_JoystickGetDeviceInstanceID(i);
    if (pads_.count(id)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) {
      log::write(std::string("gamepad: cannot open a controller (") + SDL_GetError() + ")");
      continue;
    }
    const char* name = SDL_GameControllerName(c);
    pads_[id] = Pad{c, "pad " + std::to_string(id), {}};
    log::write(std::string("gamepad: ") + (name ? name : "a controller") + " connected");
  }
}

void GamepadFeeder::close(int id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  // Input keeps a source's last values until they are changed, so a pad pulled out with its stick
  // pushed would go on steering without this.
  input_.clear_source(it->second.source);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
}

// With the default stick shape a raw -0.55 gives (0.55 - 0.2) / 0.7 = 0.5, returned as -0.5. The
// negated test also sends NaN to 0, and the floor of 0.01 avoids dividing by zero when full is not
// above dead_zone.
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
  const Bindings& bindings = input_.bindings();
  for (auto& [id, pad] : pads_) {
    SDL_GameController* c = pad.controller;
    // Bindings of one axis add up before Input sees them: two buttons worth -1 and 1 held together
    // give 0. An idle binding still adds its 0, so letting go overwrites the value set before.
    std::map<std::string, float, std::less<>> sums;
    for (const Bindings::Pad& b : bindings.pad) {
      float reading = 0.0f;
      const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(b.pad.c_str());
      if (a != SDL_CONTROLLER_AXIS_INVALID) {
        const bool is_trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        reading = shape(axis_of(c, a), is_trigger ? trigger : stick);
      } else {
        reading = button(c, SDL_GameControllerGetButtonFromString(b.pad.c_str()));
      }
      sums[b.axis] += reading * b.value;
    }
    for (const auto& [axis, v] : sums) input_.set_axis(pad.source, axis, v);  // Input clamps the sums
    // Flags are matched to pad_keys by position; entries added by the resize start as not pressed.
    pad.buttons_down.resize(bindings.pad_keys.size(), false);
    for (std::size_t i = 0; i < bindings.pad_keys.size(); ++i) {
      const Bindings::PadKey& k = bindings.pad_keys[i];
      const bool down = SDL_GameControllerGetButton(c, SDL_GameControllerGetButtonFromString(k.pad.c_str()));
      // Only the change from up to down sends the key, so a button held for ten frames sends it
      // once.
      if (down && !pad.buttons_down[i]) send_key(SDL_GetKeyFromName(k.key.c_str()));
      pad.buttons_down[i] = down;
    }
  }
}

}  // namespace gw
