// The side-by-side workload (its Godot 3 twin is in shared/peer/godot3/, run by
// scripts/peer-bench): 2,000 objects each moved and turned by a per-frame component, 300
// dynamic boxes falling on a ground box, 50 trigger volumes counting the boxes that enter
// them, physics at 50 steps a second, 3,000 frames of 1/60 s as fast as the machine goes,
// headless. Placement, sizes and damping are the twin's (Godot's defaults: linear damping
// 0.1/s, angular 1/s). One iteration is the whole frame loop; the scene is built before it.
// Besides the whole workload, its two halves alone (the twin's BENCH_PARTS "m" and "ba"): the
// movers, which have no colliders and so must cost the physics nothing, and the boxes with the
// triggers. Each reports the work it did: physics steps, trigger entries, boxes asleep.
//
//   build/peer_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

namespace {

constexpr int kFrames = 3000;
constexpr int kMovers = 2000;
constexpr int kBoxes = 300;
constexpr int kAreas = 50;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;

long g_entries = 0;       // boxes that entered a trigger, all triggers together
long g_physics_steps = 0;

// The twin's mover: translate(step * delta) along its own axes, then rotate_y(0.5 * delta).
struct PeerMover : gw::Component {
  void on_frame() override {
    const float dt = gw::Engine::current().time().delta();
    gw::Transform& t = transform();
    t.set_local_position(t.local_position() + t.local_rotation() * (glm::vec3(0.01f, 0.005f, -0.01f) * dt));
    glm::vec3 e = t.local_euler();
    e.y += static_cast<float>(0.5 * kDegreesPerRadian) * dt;
    t.set_local_euler(e);
  }
};

// On each trigger: counts the boxes that begin to overlap it (as an Area's body_entered).
struct PeerEntryCounter : gw::Component {
  void on_trigger_enter(gw::Collider& other) override {
    if (!other.is_trigger) ++g_entries;
  }
};

// With BENCH_TRACE set (as the twin reads it), every 250 steps: the boxes asleep, the entries
// so far and the wall time of those steps, to see where a run spends its time.
std::vector<gw::Rigidbody*> g_boxes;
const bool g_trace = std::getenv("BENCH_TRACE") != nullptr;
std::chrono::steady_clock::time_point g_last;

struct PeerStepCounter : gw::Component {
  void on_physics_step() override {
    ++g_physics_steps;
    if (!g_trace || g_physics_steps % 250 != 0) return;
    int still = 0;
    for (gw::Rigidbody* rb : g_boxes) still += rb->velocity() == glm::vec3(0.0f);
    const auto now = std::chrono::steady_clock::now();
    std::fprintf(stderr, "tick %ld sleeping %d entries %ld last250_ms %.1f\n", g_physics_steps, still, g_entries,
                 std::chrono::duration<double, std::milli>(now - g_last).count());
    g_last = now;
  }
};

nlohmann::json vec(double x, double y, double z) { return nlohmann::json::array({x, y, z}); }

std::string workload(bool movers, bool boxes_and_areas) {
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Steps"}, {"components", {{{"type", "PeerStepCounter"}}}}});
  for (int i = 0; i < (movers ? kMovers : 0); ++i)
    objects.push_back({{"name", "Mover" + std::to_string(i)},
                       {"position", vec(i % 50, 20.0, i / 50)},
                       {"components", {{{"type", "PeerMover"}}}}});
  // A static box 100 x 2 x 100 whose top is at y = 0.
  objects.push_back({{"name", "Ground"},
                     {"position", vec(0, -1, 0)},
                     {"components", {{{"type", "BoxCollider"}, {"size", vec(100, 2, 100)}, {"ground", true}}}}});
  // 10 x 10 columns, 3 layers offset so the stacks topple.
  for (int i = 0; i < (boxes_and_areas ? kBoxes : 0); ++i) {
    const int cx = i % 10, cz = (i / 10) % 10, layer = i / 100;
    objects.push_back(
        {{"name", "Box" + std::to_string(i)},
         {"position", vec(cx * 1.5 - 6.75 + layer * 0.35, 4.0 + layer * 1.5, cz * 1.5 - 6.75 - layer * 0.2)},
         {"rotation", vec(0.1 * layer * kDegreesPerRadian, 0.2 * i * kDegreesPerRadian, 0.05 * layer * kDegreesPerRadian)},
         {"components",
          {{{"type", "BoxCollider"}, {"size", vec(1, 1, 1)}},
           {{"type", "Rigidbody"}, {"mass", 1.0}, {"drag", 0.1}, {"angular_drag", 1.0}}}}});
  }
  // Over every other column in a checkerboard, from just above the ground to y = 3.1.
  for (int j = 0; j < (boxes_and_areas ? kAreas : 0); ++j) {
    const int col = j * 2 + ((j / 5) % 2), cx = col % 10, cz = col / 10;
    objects.push_back({{"name", "Area" + std::to_string(j)},
                       {"position", vec(cx * 1.5 - 6.75, 1.6, cz * 1.5 - 6.75)},
                       {"components",
                        {{{"type", "BoxCollider"}, {"is_trigger", true}, {"size", vec(1.4, 3.0, 1.4)}},
                         {{"type", "PeerEntryCounter"}}}}});
  }
  return nlohmann::json{{"scene", "peer"}, {"objects", objects}}.dump();
}

void run_workload(benchmark::State& state, bool movers, bool boxes_and_areas) {
  gw::log::set_stderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    g_entries = 0;
    g_physics_steps = 0;
    {
      gw::Engine engine;
      gw::PhysicsWorld world(engine);
      if (!engine.load_scene_json(workload(movers, boxes_and_areas), "peer")) {
        state.SkipWithError("the workload scene did not load");
        return;
      }
      g_boxes = engine.find_components<gw::Rigidbody>();
      g_last = std::chrono::steady_clock::now();
      state.ResumeTiming();
      for (int f = 0; f < kFrames; ++f) engine.frame(1.0 / 60.0);
      state.PauseTiming();
      // Bullet zeroes the velocity of a body it puts to sleep; a box still moving never reads 0.
      int still = 0, on_ground = 0;
      for (gw::Rigidbody* rb : engine.find_components<gw::Rigidbody>()) {
        still += rb->velocity() == glm::vec3(0.0f);
        on_ground += rb->object().transform().world_position().y < 0.6f;
      }
      state.counters["frames"] = kFrames;
      state.counters["physics_steps"] = static_cast<double>(g_physics_steps);
      state.counters["entries"] = static_cast<double>(g_entries);
      state.counters["boxes_asleep"] = still;
      state.counters["boxes_on_ground"] = on_ground;
      state.counters["bodies"] = static_cast<double>(world.body_count());
      g_boxes.clear();
    }
    state.ResumeTiming();
  }
}

void BM_PeerWorkload(benchmark::State& state) { run_workload(state, true, true); }
void BM_PeerMoversOnly(benchmark::State& state) { run_workload(state, true, false); }
void BM_PeerBoxesAndTriggers(benchmark::State& state) { run_workload(state, false, true); }
BENCHMARK(BM_PeerWorkload)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerMoversOnly)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeerBoxesAndTriggers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

GW_COMPONENT(PeerMover, [](gw::TypeBuilder<PeerMover>&) {});
GW_COMPONENT(PeerEntryCounter, [](gw::TypeBuilder<PeerEntryCounter>&) {});
GW_COMPONENT(PeerStepCounter, [](gw::TypeBuilder<PeerStepCounter>&) {});
