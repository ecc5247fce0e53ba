// One frame of a level's game scene, headless as `groundworks --headless` runs it (physics and
// the download client, no window): the heaviest level of either title (pipeline level 3, the
// most objects and colliders) standing idle, and the same level with the autopilot playing it.
// The frames before a figure is taken let the scene settle (starts, first physics steps).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/title.hpp"
#include "autoplay/autopilot.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/http_client.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void run_level(benchmark::State& state, const char* title_id, int level, bool autoplay) {
  gw::log::set_stderr(false);
  const auto title = Title::load(GW_ASSETS_DIR, title_id);
  if (!title) throw std::runtime_error(std::string("no title ") + title_id);
  const std::filesystem::path store =
      std::filesystem::temp_directory_path() / ("gw-level-bench-" + std::to_string(level) + ".sqlite3");
  std::filesystem::remove(store);
  gw::KeyValueStore::open_global(store.string());
  Preferences::Forget();
  {
    gw::HttpClient http;
    gw::Engine engine;
    gw::PhysicsWorld physics(engine);
    engine.add_system(&http);
    engine.set_assets_dir(GW_ASSETS_DIR);
    engine.set_build_list(title->build_list);
    std::unique_ptr<Autopilot> pilot;
    if (autoplay) pilot = std::make_unique<Autopilot>(engine);
    Preferences::Instance().Level(level);
    Preferences::Instance().LevelUnlock(level);
    if (!engine.load_scene_now("Game")) throw std::runtime_error("the game scene did not load");
    for (int i = 0; i < 120; ++i) engine.frame(kFrame);
    for (auto _ : state) {
      // The autopilot's level may end; the frames after it are not the ones measured.
      if (pilot && pilot->level_complete()) {
        state.SkipWithError("the level was won before the figure was taken");
        break;
      }
      engine.frame(kFrame);
    }
    state.counters["components"] = static_cast<double>(engine.component_count());
  }
  Preferences::Forget();
  gw::KeyValueStore::close_global();
  std::filesystem::remove(store);
}

void BM_IdleFrameHeaviestLevel(benchmark::State& state) { run_level(state, "pipeline", 3, false); }
BENCHMARK(BM_IdleFrameHeaviestLevel)->Unit(benchmark::kMicrosecond);

// Every frame the autopilot plays: its planning included. Fixed iterations, so that the level
// is not won before the figure is taken (it takes about 1,500 frames).
void BM_AutoplayFrameHeaviestLevel(benchmark::State& state) { run_level(state, "pipeline", 3, true); }
BENCHMARK(BM_AutoplayFrameHeaviestLevel)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace
