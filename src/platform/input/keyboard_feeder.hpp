#pragma once
// The keyboard as a source of the named axes: each bound key, while held, pushes its axis to its
// value; opposite keys held together cancel, and two keys of one direction give no more than
// full deflection. Keys are released when the window loses the focus, so none sticks.
//
// The bindings are the game's documented keys (README.md, the pause panel); bindings() is the
// one list both are checked against.

#include <string>
#include <vector>

#include <SDL_keycode.h>

union SDL_Event;

namespace gw {

class Input;
class Window;

class KeyboardFeeder {
public:
  struct Binding {
    SDL_Keycode key;
    const char* axis;
    float value;  // -1 or +1
  };
  static const std::vector<Binding>& bindings();
  static constexpr const char* kSource = "keyboard";

  explicit KeyboardFeeder(Input& input) : input_(input) {}
  ~KeyboardFeeder();
  KeyboardFeeder(const KeyboardFeeder&) = delete;
  KeyboardFeeder& operator=(const KeyboardFeeder&) = delete;

  // Takes the window's key events (the window must outlive this feeder).
  void attach(Window& window);
  void handle_event(const SDL_Event& e);
  void release_all();

private:
  void key(SDL_Keycode k, bool down);
  void refresh(const char* axis);

  Input& input_;
  std::vector<SDL_Keycode> held_;
  Window* window_ = nullptr;
  int listener_ = 0;
};

}  // namespace gw
