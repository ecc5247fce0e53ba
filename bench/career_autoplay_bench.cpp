// The whole excavator career played by the autopilot, headless on the simulated 1/60 s clock:
// each of the 20 levels from the game scene's start to its level-complete panel, as
// `groundworks --headless --level N --autoplay` plays it. The figure is game time over wall
// time; the goal is at least 100 times faster than real time on one core (run it pinned:
// `taskset -c 0 build/career_autoplay_bench`).
//
//   BM_CareerAutoplay  counters: game_s (game seconds of all 20 levels), wall_s, speedup
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "app/title.hpp"
#include "autoplay/autopilot.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLevelLimit = 900.0;  // s of the clock a level may take

void BM_CareerAutoplay(benchmark::State& state) {
  gw::log::set_stderr(false);
  const auto title = Title::load(GW_ASSETS_DIR, "career");
  if (!title) throw std::runtime_error("no career title");
  const std::filesystem::path store = std::filesystem::temp_directory_path() / "gw-career-autoplay-bench.sqlite3";
  double game = 0, wall = 0;
  for (auto _ : state) {
    std::filesystem::remove(store);
    gw::KeyValueStore::open_global(store.string());
    Preferences::Forget();
    gw::Engine engine;
    gw::PhysicsWorld physics(engine);
    engine.set_assets_dir(GW_ASSETS_DIR);
    engine.set_build_list(title->build_list);
    Autopilot autopilot(engine);
    for (int level = 1; level <= title->levels; ++level) {
      Preferences::Instance().Level(level);
      Preferences::Instance().LevelUnlock(level);
      const auto start = std::chrono::steady_clock::now();
      if (!engine.load_scene_now("Game")) throw std::runtime_error("the game scene did not load");
      const double game_start = engine.time().game_time(), clock_start = engine.time().real_time();
      while (!autopilot.level_complete()) {
        if (engine.time().real_time() - clock_start > kLevelLimit)
          throw std::runtime_error("level " + std::to_string(level) + " was not won: " + autopilot.activity());
        engine.frame(kFrame);
      }
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      game += engine.time().game_time() - game_start;
    }
    Preferences::Forget();
    gw::KeyValueStore::close_global();
  }
  std::filesystem::remove(store);
  const double runs = static_cast<double>(state.iterations());
  state.counters["game_s"] = game / runs;
  state.counters["wall_s"] = wall / runs;
  state.counters["speedup"] = wall > 0 ? game / wall : 0;
}
BENCHMARK(BM_CareerAutoplay)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
