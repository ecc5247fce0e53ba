// One physics step of the test yard with every machine in it, 300 loose rock chunks and 50
// trigger volumes. The goal is 2 ms a step on one core (a 50 Hz step leaves 20 ms a frame, and
// the game has more to do than physics).
//
//   BM_YardStepAtRest      the world's step alone, the chunks settled (and asleep, as in play)
//   BM_YardStepAwake       the same with nothing allowed to sleep: the worst case for the world
//   BM_YardStepBulldozing  a whole fixed step (every component's physics callback, the vehicle
//                          controllers' ground rays, the world, the trigger contacts) while the
//                          bulldozer drives circles through the rock field
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"

namespace {

constexpr int kChunks = 300;
constexpr int kTriggers = 50;

// The yard's own scene, with a field of loose chunks east of the course (x 30..60, z 0..30)
// and trigger volumes over it and around the yard.
std::string yard_with_rocks() {
  std::ifstream in(std::string(GW_ASSETS_DIR) + "/scenes/common/Yard.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str());
  nlohmann::json& objects = scene["objects"];
  for (int i = 0; i < kChunks; ++i) {
    const double size = 0.4 + 0.1 * (i % 5);
    const double x = 30.0 + (i % 20) * 1.5, z = (i / 20) * 2.0;
    objects.push_back({{"name", "Chunk" + std::to_string(i)},
                       {"position", {x, size / 2 + (i % 3) * 0.6, z}},
                       {"rotation", {0, (i * 37) % 90, 0}},
                       {"scale", {size, size, size}},
                       {"components",
                        {{{"type", "BoxCollider"}},
                         {{"type", "Rigidbody"}, {"mass", 40}},
                         {{"type", "MeshRenderer"}, {"color", {0.5, 0.47, 0.43}}}}}});
  }
  for (int i = 0; i < kTriggers; ++i) {
    const double x = 28.0 + (i % 10) * 3.5, z = -2.0 + (i / 10) * 7.0;
    objects.push_back({{"name", "Zone" + std::to_string(i)},
                       {"tag", i % 2 ? "DigArea" : "GravelPlace"},
                       {"position", {x, 1.0, z}},
                       {"components", {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", {3, 2, 3}}}}}});
  }
  return scene.dump();
}

struct Yard {
  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  explicit Yard(bool sleeping) {
    gw::log::set_stderr(false);
    engine.set_assets_dir(GW_ASSETS_DIR);
    world.set_sleeping_allowed(sleeping);
    if (!engine.load_scene_json(yard_with_rocks(), "Yard")) throw std::runtime_error("the yard did not load");
    for (int i = 0; i < 200; ++i) engine.frame(0.02);  // 4 s: the chunks have fallen and settled
  }
};

void counters(benchmark::State& state, const Yard& y) {
  state.counters["bodies"] = static_cast<double>(y.world.body_count());
  state.counters["colliders"] = static_cast<double>(y.world.collider_count());
}

void BM_YardStepAtRest(benchmark::State& state) {
  Yard y(true);
  for (auto _ : state) y.world.physics_step(0.02f);
  counters(state, y);
}
BENCHMARK(BM_YardStepAtRest)->Unit(benchmark::kMicrosecond);

void BM_YardStepAwake(benchmark::State& state) {
  Yard y(false);
  for (auto _ : state) y.world.physics_step(0.02f);
  counters(state, y);
}
BENCHMARK(BM_YardStepAwake)->Unit(benchmark::kMicrosecond);

void BM_YardStepBulldozing(benchmark::State& state) {
  Yard y(true);
  gw::SceneObject* dozer = y.engine.find_path("/Machines/Buldozer");
  gw::VehicleController::drive(y.engine.find_path("/Machines/Excavator"), false);
  gw::VehicleController::drive(dozer, true);
  dozer->transform().set_local_position({45, 0, 15});
  y.engine.input().set_axis("bench", "Throttle", 1.0f);
  y.engine.input().set_axis("bench", "Steer", 0.5f);
  for (int i = 0; i < 100; ++i) y.engine.frame(0.02);  // into the field
  const auto steps_before = y.engine.time().physics_steps_done();
  for (auto _ : state) y.engine.frame(0.02);
  state.counters["steps_per_frame"] = static_cast<double>(y.engine.time().physics_steps_done() - steps_before) /
                                      static_cast<double>(state.iterations());
  counters(state, y);
}
BENCHMARK(BM_YardStepBulldozing)->Unit(benchmark::kMicrosecond);

}  // namespace
