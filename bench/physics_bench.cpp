// The physics world's cost per step: a yard of 300 crates resting on the ground with 50 trigger
// volumes (dig spots, drop zones) among them, each over a few crates.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics_world.hpp"

namespace {

std::string yard(int crates, int triggers) {
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Ground"},
                     {"position", {0, -0.5, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {100, 1, 100}}, {"ground", true}}}}});
  // Crates 1.5 m apart in rows of 20, placed at rest (the ground's top is y = 0).
  for (int i = 0; i < crates; ++i) {
    const double x = (i % 20) * 1.5 - 15.0, z = (i / 20) * 1.5 - 12.0;
    objects.push_back({{"name", "Crate" + std::to_string(i)},
                       {"position", {x, 0.5, z}},
                       {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"mass", 20}}}}});
  }
  // Each trigger spans about four crates.
  for (int i = 0; i < triggers; ++i) {
    const double x = (i % 10) * 3.0 - 14.25, z = (i / 10) * 3.0 - 11.25;
    objects.push_back({{"name", "Zone" + std::to_string(i)},
                       {"position", {x, 1.0, z}},
                       {"components", {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {2.5, 2, 2.5}}}}}});
  }
  return nlohmann::json{{"scene", "bench"}, {"objects", objects}}.dump();
}

void step_yard(benchmark::State& state, bool sleeping) {
  gw::log::set_stderr(false);
  gw::Engine e;
  gw::PhysicsWorld world(e);
  world.set_sleeping_allowed(sleeping);
  e.load_scene_json(yard(300, 50), "bench");
  for (int i = 0; i < 150; ++i) e.frame(0.02);  // 3 s: settled (and, where allowed, asleep)
  for (auto _ : state) world.physics_step(0.02f);
  state.counters["bodies"] = static_cast<double>(world.body_count());
  state.counters["colliders"] = static_cast<double>(world.collider_count());
}

// The usual case: crates at rest sleep; the triggers are still looked at every step.
void BM_PhysicsStepYardAtRest(benchmark::State& state) { step_yard(state, true); }
BENCHMARK(BM_PhysicsStepYardAtRest)->Unit(benchmark::kMicrosecond);

// The worst case: every crate kept awake.
void BM_PhysicsStepYardAwake(benchmark::State& state) { step_yard(state, false); }
BENCHMARK(BM_PhysicsStepYardAwake)->Unit(benchmark::kMicrosecond);

}  // namespace
