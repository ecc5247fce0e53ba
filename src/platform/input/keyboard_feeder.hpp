#pragma once
// The keyboard as a source of the named axes: each bound key, while held, pushes its axis to its
// value; opposite keys held together cancel, and two keys of one direction give no more than
// full deflection. Keys are released when the window loses the focus, so none sticks, and when
// the bindings change under them (a key rebound while held).
//
// The keys are Input's bindings (the title's, with the player's rebinding on top), so the one
// list of keys is data: what README.md and the pause panel show is checked against it.

#include <string>
#include <vector>

#include <SDL_keycode.h>

union SDL_Event;

namespace gw {

class Input;
class Window;

class KeyboardFeeder {
public:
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
  void refresh(const std::string& axis);

  Input& input_;
  std::vector<std::string> held_;  // SDL's names of the bound keys held
  int revision_ = -1;              // of the bindings the held keys were pressed under
  Window* window_ = nullptr;
  int listener_ = 0;
};

}  // namespace gw
