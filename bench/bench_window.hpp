#pragma once
// One hidden offscreen window for a whole benchmark program, opened at the first call: a
// benchmark without an OpenGL context is skipped with the reason, never run on nothing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>

#include "platform/window/window.hpp"

namespace gw::bench {

inline Window* offscreen_window(benchmark::State& state) {
  static std::unique_ptr<Window> w = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    return Window::open(o);
  }();
  if (!w) state.SkipWithError("no offscreen OpenGL context");
  return w.get();
}

}  // namespace gw::bench
