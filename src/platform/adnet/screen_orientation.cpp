/*
 * Answers three questions, each resting on the one before: device() falls back to name(), which
 * reads window_size(), and a set source replaces the lookup at its own level.
 */
#include "platform/adnet/screen_orientation.hpp"

#include <SDL.h>

namespace gw::adnet {
namespace {

std::function<glm::ivec2()> g_size_source;
std::function<ScreenOrientation::Device()> g_device_source;

glm::ivec2 game_window_size() {
  // The window is looked up only while SDL's video is initialised; otherwise the reference size at
  // the end is returned.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    // With no current GL context, the window that has the keyboard focus is measured instead.
    if (!w) w = SDL_GetKeyboardFocus();
    if (w) {
      int width = 0, height = 0;
      SDL_GetWindowSize(w, &width, &height);
      return {width, height};
    }
  }
  return {1280, 720};
}

}  // namespace

void ScreenOrientation::set_window_size_source(std::function<glm::ivec2()> source) {
  g_size_source = std::move(source);
}
void ScreenOrientation::set_device_source(std::function<Device()> source) { g_device_source = std::move(source); }

glm::ivec2 ScreenOrientation::window_size() { return g_size_source ? g_size_source() : game_window_size(); }

std::string ScreenOrientation::name() {
  const glm::ivec2 s = window_size();
  if (s.x <= 0 || s.y <= 0) return "Unknown";  // minimised, or not made yet
  return s.y > s.x ? "Portrait" : "Landscape";
}

ScreenOrientation::Device ScreenOrientation::device() {
  if (g_device_source) return g_device_source();
  const std::string n = name();
  if (n == "Portrait") return Device::Portrait;
  if (n == "Landscape") return Device::LandscapeLeft;
  return Device::Unknown;
}

}  // namespace gw::adnet
