// The engine's own costs: one frame of a busy scene, and loading a big scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/type_info.hpp"

namespace {

// A component with per-frame work of the usual size: read the clock, move its object a little.
struct Spinner : gw::Component {
  float speed = 10.0f;
  void on_frame() override {
    const float dt = gw::Engine::current().time().delta();
    glm::vec3 e = transform().local_euler();
    e.y += speed * dt;
    transform().set_local_euler(e);
  }
  gw::Sequence blink() {
    for (;;) {
      co_await gw::wait_seconds(0.5);
      object().set_tag(object().tag().empty() ? "lit" : "");
    }
  }
};

std::string scene_text(int objects) {
  nlohmann::json doc = {{"scene", "bench"}, {"objects", nlohmann::json::array()}};
  // Ten groups of machines, each object under a group, so activity and world poses have parents.
  for (int g = 0; g < 10; ++g) {
    nlohmann::json group = {{"name", "Group" + std::to_string(g)}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < objects / 10; ++i) {
      nlohmann::json comp = {{"type", "Spinner"}, {"speed", 5 + i % 7}};
      group["children"].push_back({{"name", "O" + std::to_string(i)},
                                   {"position", {i % 100, 0, i / 100}},
                                   {"components", nlohmann::json::array({comp})}});
    }
    doc["objects"].push_back(group);
  }
  return doc.dump();
}

void BM_FrameTenThousandObjects(benchmark::State& state) {
  gw::log::set_stderr(false);
  gw::Engine e;
  e.load_scene_json(scene_text(10000), "bench");
  int started = 0;
  for (auto* s : e.find_components<Spinner>()) {
    if (started++ >= 1000) break;
    s->start_sequence(s->blink());
  }
  e.frame(1.0 / 60.0);  // starts
  for (auto _ : state) e.frame(1.0 / 60.0);
  state.counters["components"] = static_cast<double>(e.component_count());
  state.counters["sequences"] = static_cast<double>(e.sequencer().running());
}
BENCHMARK(BM_FrameTenThousandObjects)->Unit(benchmark::kMillisecond);

// Half the objects under ten groups, half loose at the top: the loader's cost per object must
// not grow with the size of either list.
std::string load_scene_text(int objects) {
  nlohmann::json doc = nlohmann::json::parse(scene_text(objects / 2));
  for (int i = 0; i < objects - objects / 2; ++i)
    doc["objects"].push_back({{"name", "L" + std::to_string(i)},
                              {"position", {i % 100, 1, i / 100}},
                              {"components", nlohmann::json::array({{{"type", "Spinner"}, {"speed", 5 + i % 7}}})}});
  return doc.dump();
}

void BM_LoadScene(benchmark::State& state) {
  gw::log::set_stderr(false);
  const int objects = static_cast<int>(state.range(0));
  // From a file on disk, as the game loads its scenes: read, parse, build, resolve, create,
  // and the previous copy of the scene destroyed.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gw-bench-scene-" + std::to_string(objects));
  std::filesystem::create_directories(dir / "scenes");
  const std::string text = load_scene_text(objects);
  std::ofstream(dir / "scenes" / "big.json") << text;
  gw::Engine e;
  e.set_assets_dir(dir.string());
  e.set_build_list({{"Big", "scenes/big.json"}});
  for (auto _ : state) benchmark::DoNotOptimize(e.load_scene_now("Big"));
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["bytes"] = static_cast<double>(text.size());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

GW_COMPONENT(Spinner, [](gw::TypeBuilder<Spinner>& t) { t.field("speed", &Spinner::speed); });
