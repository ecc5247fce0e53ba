#pragma once
// Helpers for the tests that draw real pixels: a hidden window on SDL's offscreen driver (EGL,
// no display needed) with the renderer, and colour checks that allow for the driver's rounding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/pixel_buffer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/window.hpp"

namespace gw::test {

// The offscreen driver is picked through the environment, as a player's machine would pick
// x11 or wayland, so that Window's own choice is not the only way it is exercised.
inline void use_offscreen_video() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline std::unique_ptr<Window> open_test_window(std::string* error, int width = 1280, int height = 720,
                                                bool depths = false) {
  use_offscreen_video();
  WindowOptions o;
  o.title = "Groundworks test";
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.vsync = false;
  o.depths = depths;
  return Window::open(o, error);
}

// Skips the test, with SDL's reason, when this machine cannot give a GL context at all.
#define GW_OPEN_TEST_WINDOW_OR_SKIP(var)                 \
  std::string var##_error;                               \
  auto var = ::gw::test::open_test_window(&var##_error); \
  if (!var) GTEST_SKIP() << "no offscreen OpenGL context: " << var##_error

inline glm::ivec3 to_int(glm::u8vec3 c) { return glm::ivec3(c); }
inline glm::ivec3 to_bytes(glm::vec3 c) { return glm::ivec3(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f)); }

inline bool near_colour(glm::u8vec3 got, glm::ivec3 want, int tolerance = 3) {
  const glm::ivec3 d = glm::abs(to_int(got) - want);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

// The pixels of `a` whose colour (within `tolerance` a channel) no pixel of `b` has at the same
// place or, with `reach`, that many pixels from it: two drawings of one picture give 0.
inline int pixels_differing(const PixelBuffer& a, const PixelBuffer& b, int tolerance = 2, int reach = 0) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) {
          const int u = std::clamp(x + dx, 0, b.width() - 1), v = std::clamp(y + dy, 0, b.height() - 1);
          found = near_colour(a.at(x, y), to_int(b.at(u, v)), tolerance);
        }
      differ += found ? 0 : 1;
    }
  return differ;
}

// One channel clearly above the other two: how a lit, fogless surface of a pure colour reads.
inline bool dominated_by(glm::u8vec3 c, int channel, int margin = 60) {
  const glm::ivec3 v = to_int(c);
  for (int i = 0; i < 3; ++i)
    if (i != channel && v[channel] < v[i] + margin) return false;
  return true;
}

inline std::string describe(glm::u8vec3 c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

}  // namespace gw::test
