// Frames per second of the heaviest level of each title at 1280x720 on SDL's offscreen driver
// (Mesa's software renderer), through the whole engine frame as the game runs it in its window
// (physics, the 3D view, the minimap and the UI over them), at each quality. "legacy" is the renderer as
// it was before shadows, sky and culling, measured in the same run as the baseline. Each frame
// ends with glFinish, so the figure is pictures really drawn. The machine stands at the level's
// start, as the player first sees it. Besides the frame rate: `cpu_ms`, the processor time of
// the whole process a frame (the software renderer's threads included), steadier than the
// frame rate on a busy machine; `casters` in the shadow map, of them `moving`; `still_redrawn`,
// the frames that drew the still shadows anew.
//
// The pipeline level once more with every mesh hidden: what a quality's passes cost before
// there is anything to draw in them (the sky, the shadow map, the view laid on the window,
// the minimap, the UI): the floor under the level's own figure.
//
// Under that, one pass of the driver over the whole window with nothing of the game's in it
// (`BM_WindowPass`): a flat colour, a colour that changes from pixel to pixel, low's 3D view
// (a picture of half the window's size) stretched over it, and a picture of the window's size
// laid on it texel for texel (the UI's, were it to cover the window). A 90-fps frame has
// 11.1 ms for everything.
//
// scripts/bench runs this program twice: as it is, and pinned to two cores (taskset -c 0,1, with
// the software renderer told it has two threads, as it would find on a two-core machine).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <unistd.h>

#include "bench_window.hpp"
#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/window.hpp"

namespace {

// The levels with the most to draw at their start: the pipeline's first (the town and the
// first trench's pieces) and the career's road strip with its gravel heaps.
constexpr int kPipelineLevel = 1;
constexpr int kCareerLevel = 15;

void run_level(benchmark::State& state, const char* title_id, int level, bool meshes = true) {
  const auto quality = gw::Renderer::kQualities[static_cast<std::size_t>(state.range(0))];
  // A window of the row's own, made as the game makes it for the quality.
  const auto own = gw::bench::new_offscreen_window(state, gw::Renderer::wants_window_depths(quality));
  gw::Window* w = own.get();
  if (!w) return;
  gw::log::set_stderr(false);
  const std::string dir =
      std::filesystem::temp_directory_path() / ("groundworks_site_bench_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto title = Title::load(GW_ASSETS_DIR, title_id);
  {
    gw::Renderer renderer(*w);
    renderer.set_quality(quality);
    gw::Engine engine;
    gw::PhysicsWorld physics(engine);  // goes before the engine does
    engine.set_assets_dir(GW_ASSETS_DIR);
    gw::UiSystem ui(engine);
    gw::UiRenderer ui_renderer(*w, ui, GW_ASSETS_DIR);
    engine.add_system(&ui);
    engine.add_system(&ui_renderer);
    engine.add_system(&renderer);
    renderer.draw_engine(engine);
    if (!title || !title->enter(engine, dir + "/store.db", "MainMenu")) {
      state.SkipWithError("the title did not load");
    } else {
      Preferences& p = Preferences::Instance();
      p.Level(level);
      if (p.LevelUnlock() < level) p.LevelUnlock(level);
      if (!engine.load_scene_now("Game")) {
        state.SkipWithError("the game scene did not load");
      } else {
        // Switched off both ways: the game shows some (the tool's sight) by `visible` during a frame.
        auto hide = [&] {
          if (!meshes)
            for (gw::MeshRenderer* m : engine.find_components<gw::MeshRenderer>())
              m->visible = false, m->set_enabled(false);
        };
        for (int i = 0; i < 30; ++i) hide(), engine.frame(1.0 / 60.0);  // the level laid out, fonts baked
        const std::clock_t cpu_start = std::clock();
        int still_redrawn = 0;
        for (auto _ : state) {
          hide();
          engine.frame(1.0 / 60.0);
          glFinish();
          still_redrawn += renderer.last_frame().still_shadows_redrawn ? 1 : 0;
        }
        state.counters["still_redrawn"] = still_redrawn;
        state.counters["moving"] = renderer.last_frame().moving_casters;
        state.counters["casters"] = renderer.last_frame().shadow_casters;
        state.counters["cpu_ms"] = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC /
                                   static_cast<double>(state.iterations());
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["meshes"] = renderer.last_frame().meshes_drawn;
        state.counters["culled"] = renderer.last_frame().meshes_culled;
      }
    }
    for (gw::EngineSystem* s : std::vector<gw::EngineSystem*>(engine.systems())) engine.remove_system(s);
  }
  Preferences::Forget();
  gw::KeyValueStore::close_global();
  std::filesystem::remove_all(dir);
  gw::log::set_stderr(true);
}

void BM_PipelineLevel(benchmark::State& state) { run_level(state, "pipeline", kPipelineLevel); }
void BM_CareerLevel(benchmark::State& state) { run_level(state, "career", kCareerLevel); }
void BM_PipelineLevelNoMeshes(benchmark::State& state) { run_level(state, "pipeline", kPipelineLevel, false); }

void BM_WindowPass(benchmark::State& state) {
  const auto own = gw::bench::new_offscreen_window(state);
  gw::Window* w = own.get();
  if (!w) return;
  const int pass = static_cast<int>(state.range(0));
  const glm::ivec2 size = w->drawable_size();
  constexpr const char* kVertex = R"(#version 330 core
out vec2 v_uv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0), vec2(1.0, 0.0), vec2(1.0), vec2(0.0), vec2(1.0), vec2(0.0, 1.0));
  v_uv = corners[gl_VertexID];
  gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
)";
  const char* fragment =
      pass == 0   ? "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(0.4, 0.6, 0.8, 1.0); }\n"
      : pass == 1 ? "#version 330 core\nin vec2 v_uv;\nout vec4 o;\nvoid main() { o = vec4(v_uv, 0.5, 1.0); }\n"
                  : "#version 330 core\nuniform sampler2D u_picture;\nin vec2 v_uv;\nout vec4 o;\n"
                    "void main() { o = texture(u_picture, v_uv); }\n";
  const unsigned program = gw::gl::link_program(kVertex, fragment, "bench");
  if (!program) {
    state.SkipWithError("the driver refuses the pass's shader");
    return;
  }
  const glm::ivec2 picture = pass == 2 ? size / 2 : size;
  const unsigned texture = pass >= 2 ? gw::gl::picture_texture(picture.x, picture.y) : 0;
  if (texture) {
    // Every texel different, as a view of the site is.
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(picture.x) * static_cast<std::size_t>(picture.y));
    std::uint32_t x = 2463534242u;
    for (std::uint32_t& t : texels) x ^= x << 13, x ^= x >> 17, x ^= x << 5, t = x;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.x, picture.y, gw::gl::kPixelOrder, GL_UNSIGNED_BYTE, texels.data());
  }
  unsigned vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(program);
  for (auto _ : state) {
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
  }
  glUseProgram(0);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  if (texture) glDeleteTextures(1, &texture);
  glDeleteProgram(program);
}

// 600 frames a run, as a player's ten seconds.
#define GW_QUALITY_ROWS(bm) \
  BENCHMARK(bm)->ArgName("quality")->DenseRange(0, 3)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime()
GW_QUALITY_ROWS(BM_PipelineLevel);
GW_QUALITY_ROWS(BM_CareerLevel);
GW_QUALITY_ROWS(BM_PipelineLevelNoMeshes);
BENCHMARK(BM_WindowPass)
    ->ArgName("pass")
    ->DenseRange(0, 3)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
