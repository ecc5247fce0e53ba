#pragma once
// Pads (SDL's game controllers, in its layout: an Xbox-style pad) as a source of the named
// axes, one source per pad, read at the input step of every frame. What each stick, trigger and
// button does is Input's bindings (the title's "pad" and "pad_keys"): an axis gets the sum of
// what its pad inputs give, and a "pad_keys" button presses its key once per press (the UI's
// hotkeys, as the keyboard would).
//
// Sticks have a dead zone around the centre and reach full deflection (exactly 1, which a
// machine's joint needs) a little before their mechanical end, since worn sticks seldom reach
// it; triggers likewise. Without the game-controller subsystem the feeder says so once and
// feeds nothing.

#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace gw {

class Window;

class GamepadFeeder : public EngineSystem {
public:
  struct Shape {
    float dead_zone = 0.2f;  // fraction of the travel that reads 0
    float full = 0.9f;       // fraction of the travel that already reads 1
  };
  Shape stick;
  Shape trigger{0.08f, 0.9f};

  explicit GamepadFeeder(Input& input);
  ~GamepadFeeder() override;
  GamepadFeeder(const GamepadFeeder&) = delete;
  GamepadFeeder& operator=(const GamepadFeeder&) = delete;

  // Takes the window's device events (the window must outlive this feeder). Without a window the
  // feeder updates the controllers itself every frame.
  void attach(Window& window);
  void handle_event(const SDL_Event& e);
  // Opens every attached controller not open yet and forgets those unplugged.
  void refresh();
  int pads() const { return static_cast<int>(pads_.size()); }
  bool available() const { return available_; }

  // A raw reading in -1..1 shaped by the dead zone and the full point; keeps the sign.
  static float shape(float raw, const Shape& s);

  void sample_input() override;

private:
  Input& input_;
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::string source;
    std::vector<bool> buttons_down;  // of the "pad_keys" buttons, last frame: each press sends once
  };
  void close(int instance_id);
  static void send_key(int sdl_keycode);

  std::map<int, Pad> pads_;  // by joystick instance id
  bool available_ = false;
  Window* window_ = nullptr;
  int listener_ = 0;
};

}  // namespace gw
