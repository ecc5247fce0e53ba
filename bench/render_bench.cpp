// Frames per second at 1280x720 on SDL's offscreen driver: a bare clear-and-swap (the floor the
// driver sets), and a yard of 1000 lit boxes through the whole engine frame, without and with
// the minimap. Each frame ends with glFinish, so the figure is the picture really drawn, not
// commands queued.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include "bench_window.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/window.hpp"

namespace {

// 40 x 25 boxes of assorted sizes and colours, 4 m apart on a ground plane, a camera over one
// corner looking across the lot, and optionally a minimap on the middle of the yard.
std::string yard(bool minimap) {
  using nlohmann::json;
  json objects = json::array();
  objects.push_back(
      {{"name", "Ground"},
       {"scale", {400, 1, 400}},
       {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"color", {0.3, 0.55, 0.25}}}})}});
  for (int i = 0; i < 1000; ++i) {
    const int col = i % 40, row = i / 40;
    const float size = 1.0f + 0.25f * static_cast<float>(i % 5);
    objects.push_back(
        {{"name", "Box" + std::to_string(i)},
         {"position", {col * 4.0 - 78.0, size * 0.5, row * 4.0}},
         {"rotation", {0, (i * 37) % 90, 0}},
         {"scale", {size, size, size}},
         {"components", json::array({{{"type", "MeshRenderer"},
                                      {"mesh", "box"},
                                      {"color", {0.2 + 0.15 * (i % 5), 0.3 + 0.1 * (i % 7), 0.9 - 0.2 * (i % 4)}}}})}});
  }
  objects.push_back({{"name", "Camera"},
                     {"position", {0, 30, -40}},
                     {"rotation", {30, 0, 0}},
                     {"components", json::array({{{"type", "Camera"}}})}});
  if (minimap) {
    objects.push_back({{"name", "Truck"}, {"position", {0, 0, 50}}});
    objects.push_back({{"name", "Map"}, {"components", json::array({{{"type", "Minimap"}, {"target", "/Truck"}}})}});
  }
  return json{{"objects", objects}}.dump();
}

void BM_ClearAndSwap(benchmark::State& state) {
  auto window = gw::bench::new_offscreen_window(state);
  if (!window) return;
  for (auto _ : state) {
    glClearColor(0.56f, 0.74f, 0.90f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window->swap();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThousandLitBoxes(benchmark::State& state) {
  const bool minimap = state.range(0) != 0;
  auto window = gw::bench::new_offscreen_window(state);
  if (!window) return;
  gw::log::set_stderr(false);
  {
    gw::Renderer renderer(*window);
    gw::Engine engine;
    engine.add_system(&renderer);
    renderer.draw_engine(engine);
    if (!engine.load_scene_json(yard(minimap), "yard")) {
      state.SkipWithError("the yard scene did not load");
      return;
    }
    engine.frame(1.0 / 60.0);
    for (auto _ : state) {
      engine.frame(1.0 / 60.0);
      glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = renderer.last_frame().meshes_drawn;
    engine.remove_system(&renderer);
  }
  gw::log::set_stderr(true);
}
BENCHMARK(BM_ThousandLitBoxes)->Arg(0)->Arg(1)->ArgName("minimap")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
