#include "platform/window/window.hpp"

#include <SDL.h>
#include "platform/render/gl.hpp"

#include "platform/app/app.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"

namespace gw {
namespace {

std::string sdl_error(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Window> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // The driver is chosen when video starts; the hint is dropped right after so that it does not
  // outlive this window's choice.
  if (options.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  const int init = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (init != 0) return fail(sdl_error("cannot start video"));

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gl::kEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gl::kEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Depths only when asked for: a 3D view drawn into a picture of its own has them there, and
  // the software renderer lays a picture on a window without depths by a faster path (Renderer).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depths ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden || options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    const std::string why = sdl_error("cannot open the window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  w->fullscreen_ = options.fullscreen;
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail(sdl_error("cannot make an OpenGL 3.3 core context"));  // ~Window tidies
  // Without vsync the swap returns at once; some drivers cannot switch it, which is harmless.
  w->vsync_ = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;
#if !defined(GW_GLES)
  if (epoxy_gl_version() < 33) {
    const std::string why = "the OpenGL driver gives only " + w->gl_version() + "; 3.3 core is needed";
    return fail(why);
  }
#endif
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

glm::ivec2 Window::size() const {
  glm::ivec2 s{0};
  SDL_GetWindowSize(window_, &s.x, &s.y);
  return s;
}

glm::ivec2 Window::drawable_size() const {
  glm::ivec2 s{0};
  SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
  return s;
}

std::string Window::title() const {
  const char* t = window_ ? SDL_GetWindowTitle(window_) : nullptr;
  return t ? t : "";
}

void Window::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::set_size(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void Window::set_fullscreen(bool on) {
  if (on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::write(sdl_error(on ? "cannot go fullscreen" : "cannot leave fullscreen"));
    return;
  }
  fullscreen_ = on;
}

std::string Window::gl_version() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? v : "(none)";
}

const char* Window::video_driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

void Window::poll_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: App::request_quit(); break;
      case SDL_WINDOWEVENT:
        // With a single window SDL also sends SDL_QUIT; this covers the hint that turns that off.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) App::request_quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const SDL_Keycode k = e.key.keysym.sym;
        const bool down = e.type == SDL_KEYDOWN;
        // A key grab takes the key before anything else acts on it (its release is no news).
        if (down && keys_to_ && keys_to_->offer_key(SDL_GetKeyName(k))) continue;
        if (k == SDLK_F11 && down) toggle_fullscreen();
        // Input's key codes are ASCII for the number row and letters, as SDL's are (lower case).
        if ((k >= SDLK_0 && k <= SDLK_9) || (k >= SDLK_a && k <= SDLK_z)) {
          if (keys_to_) keys_to_->key_event(k, down);
        }
        break;
      }
      default: break;
    }
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(e);
  }
}

int Window::add_event_listener(std::function<void(const SDL_Event&)> listener) {
  listeners_.emplace_back(next_listener_, std::move(listener));
  return next_listener_++;
}

void Window::remove_event_listener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Window::set_event_listener(std::function<void(const SDL_Event&)> listener) {
  listeners_.clear();
  add_event_listener(std::move(listener));
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace gw
