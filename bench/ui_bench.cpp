// Frames per second at 1280x720 on SDL's offscreen driver (Mesa's software renderer), all in
// one window opened once for the run: a bare clear-and-swap (the floor the driver sets), then
// real scenes through the whole engine frame with the 3D renderer and the UI (game scene with
// its play panel, the main menu over its picture), and the game scene without the UI to show
// what the UI costs. Each frame ends with glFinish, so the figure is pictures really drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "bench_window.hpp"
#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderer.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/window.hpp"

namespace {

gw::Window* window(benchmark::State& state) { return gw::bench::offscreen_window(state); }

void BM_ClearAndSwap(benchmark::State& state) {
  gw::Window* w = window(state);
  if (!w) return;
  for (auto _ : state) {
    glClearColor(0.56f, 0.74f, 0.90f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w->swap();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->UseRealTime();

// One of the career's scenes with the systems the game runs in its window (less sound and the
// devices, which draw nothing); with_ui off leaves the UI out.
void run_scene(benchmark::State& state, const char* scene, bool with_ui) {
  gw::Window* w = window(state);
  if (!w) return;
  gw::log::set_stderr(false);
  const std::string dir = std::filesystem::temp_directory_path() / "groundworks_ui_bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  gw::KeyValueStore::open_global(dir + "/store.db");
  Preferences::Forget();
  Preferences::Instance().Level(1);
  {
    gw::Renderer renderer(*w);
    gw::Engine engine;
    gw::UiSystem ui(engine);
    std::unique_ptr<gw::UiRenderer> ui_renderer;
    engine.add_system(&ui);
    if (with_ui) {
      ui_renderer = std::make_unique<gw::UiRenderer>(*w, ui, GW_ASSETS_DIR);
      engine.add_system(ui_renderer.get());
    }
    engine.add_system(&renderer);
    renderer.draw_engine(engine);
    const auto title = Title::load(GW_ASSETS_DIR, "career");
    engine.set_build_list(title->build_list);
    if (!engine.load_scene_now(scene)) {
      state.SkipWithError("the scene did not load");
    } else {
      for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60.0);  // fonts baked, pictures loaded
      for (auto _ : state) {
        engine.frame(1.0 / 60.0);
        glFinish();
      }
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
      if (ui_renderer) {
        state.counters["ui_images"] = ui_renderer->last_frame().images;
        state.counters["ui_texts"] = ui_renderer->last_frame().texts;
      }
    }
    for (gw::EngineSystem* s : std::vector<gw::EngineSystem*>(engine.systems())) engine.remove_system(s);
  }
  Preferences::Forget();
  gw::KeyValueStore::close_global();
  std::filesystem::remove_all(dir);
  gw::log::set_stderr(true);
}

void BM_GameScene(benchmark::State& state) { run_scene(state, "Game", true); }
BENCHMARK(BM_GameScene)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameSceneWithoutUi(benchmark::State& state) { run_scene(state, "Game", false); }
BENCHMARK(BM_GameSceneWithoutUi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainMenu(benchmark::State& state) { run_scene(state, "MainMenu", true); }
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
