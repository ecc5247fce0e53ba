#pragma once
// The game's one window and its OpenGL context.
//
// Landscape 1280x720 by default, like the phone screens the game is laid out for; resizable,
// with F11 switching between a window and the whole desktop. Closing the window asks the app
// to quit (App::request_quit), so the runner ends after the frame in progress.
//
// As an EngineSystem it reads the window's events at the input step of each frame. The GL
// context is made current on open and stays current: the game draws from one thread.
//
// Hidden windows still draw (tests, benchmarks, screenshots). `offscreen` goes further and picks
// SDL's offscreen driver, which renders through EGL with no display at all.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"

struct SDL_Window;
union SDL_Event;

namespace gw {

struct WindowOptions {
  std::string title = "Groundworks";
  int width = 1280;  // screen units; landscape
  int height = 720;
  bool hidden = false;      // never shown on screen; drawing still works
  bool offscreen = false;   // SDL's offscreen video driver (no display needed); implies hidden
  bool vsync = true;        // off for tests and benchmarks, which want frames as fast as they come
  bool depths = false;      // depths of its own, for a 3D view drawn straight into it (Renderer)
  bool fullscreen = false;  // the whole desktop, at its own resolution
};

class Window : public EngineSystem {
public:
  // Opens the window and makes its GL context (3.3 core asked; the driver may give a newer core
  // profile). Null when that fails, with SDL's reason in `error`.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 size() const;           // screen units
  glm::ivec2 drawable_size() const;  // pixels of the picture; what the renderer draws into
  void set_size(int width, int height);
  std::string title() const;
  void set_title(const std::string& title);  // the window's caption, as the desktop shows it
  bool fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }  // the swap waits for the display (asked for, and the driver agreed)
  std::string gl_version() const;        // as the driver reports it, "4.5 (Core Profile) Mesa ..."
  const char* video_driver() const;      // "x11", "wayland", "offscreen", ...

  // Handles every pending event: quit and window close ask the app to quit, F11 toggles
  // fullscreen, letter and digit keys go to the Input given to deliver_keys_to. Each event then goes to every listener,
  // in the order they were added (the UI, the keyboard and the gamepad feeders take their input there).
  // While that Input grabs a key (Input::grab_key), a key pressed goes to the grab and nowhere else.
  void poll_events();
  // Returns an id for remove_event_listener (a listener must go before what it calls does).
  int add_event_listener(std::function<void(const SDL_Event&)> listener);
  void remove_event_listener(int id);
  // Replaces every listener with this one.
  void set_event_listener(std::function<void(const SDL_Event&)> listener);
  void swap();  // shows the frame just drawn
  // Where letter and digit keys go (an engine's input; it must outlive the window's polling).
  void deliver_keys_to(Input& input) { keys_to_ = &input; }

  SDL_Window* sdl_window() const { return window_; }

  // EngineSystem: events are read at the start of every frame.
  void sample_input() override { poll_events(); }

private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  bool vsync_ = false;
  std::vector<std::pair<int, std::function<void(const SDL_Event&)>>> listeners_;
  int next_listener_ = 1;
  Input* keys_to_ = nullptr;
};

}  // namespace gw
