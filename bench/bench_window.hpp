#pragma once
// One hidden offscreen window for a whole benchmark program, opened at the first call, or a new
// one for each run: a benchmark without an OpenGL context is skipped with the reason, never run
// on nothing.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/window/window.hpp"

namespace gw::bench {

// A new hidden offscreen window, with depths of its own when asked for (as the game makes it for
// a quality that draws its 3D view straight into the window); skipped with the reason if none opens.
// Its GL context is the current one until it closes.
inline std::unique_ptr<Window> new_offscreen_window(benchmark::State& state, bool depths = false) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  o.depths = depths;
  std::string error;
  auto w = Window::open(o, &error);
  if (!w) state.SkipWithError(("no offscreen OpenGL context: " + error).c_str());
  return w;
}

inline Window* offscreen_window(benchmark::State& state) {
  static std::unique_ptr<Window> w = new_offscreen_window(state);
  if (!w) state.SkipWithError("no offscreen OpenGL context");
  return w.get();
}

}  // namespace gw::bench
