#include "app/runner.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

volatile std::sig_atomic_t g_signal = 0;
void on_signal(int s) { g_signal = s; }

constexpr double kHeadlessFrame = 1.0 / 60.0;  // the simulated clock's fixed frame
constexpr double kDemoSeconds = 30.0;          // a headless run without --seconds

struct Options {
  bool headless = false;
  std::string title = "career";
  std::optional<int> level;
  std::string scene;
  std::optional<double> seconds;
  std::string store;
  std::string log_file;
  std::string trace_file;
  std::string assets = GW_ASSETS_DIR;
};

int bad_arguments(const std::string& what) {
  std::fprintf(stderr, "groundworks: %s\n", what.c_str());
  return 2;
}

}  // namespace

int run_game(int argc, char** argv) {
  Options o;
  CLI::App cli{"Groundworks: drive construction machines and finish the site's tasks."};
  cli.add_flag("--headless", o.headless, "run without a window on a simulated clock (deterministic)");
  cli.add_option("--title", o.title, "which game to play")->check(CLI::IsMember({"career", "pipeline"}));
  cli.add_option("--level", o.level, "store this level as the one to play (opening the levels before it) and start in the game scene");
  cli.add_option("--scene", o.scene, "start at this scene of the title");
  cli.add_option("--seconds", o.seconds, "stop after this many seconds of the clock (real time, not game time)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--store", o.store, "progress store file (default: in the user's data folder)");
  cli.add_option("--log", o.log_file, "also write the log to this file");
  cli.add_option("--trace", o.trace_file, "write one JSON line per game event to this file");
  cli.add_option("--assets", o.assets, "the assets folder")->check(CLI::ExistingDirectory);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }

  const auto title = Title::load(o.assets, o.title);
  if (!title) return 1;
  if (o.level && (*o.level < 1 || *o.level > title->levels))
    return bad_arguments("--level must be between 1 and " + std::to_string(title->levels) + " for " + o.title);
  std::string start_scene = title->build_list.front().name;
  if (o.level) start_scene = "Game";
  if (!o.scene.empty()) {
    bool known = false;
    for (const auto& e : title->build_list) known = known || e.name == o.scene;
    if (!known) return bad_arguments("--scene " + o.scene + " is not a scene of " + o.title);
    start_scene = o.scene;
  }

  if (!o.log_file.empty() && !gw::log::set_file(o.log_file)) return bad_arguments("cannot write the log file " + o.log_file);
  if (!o.trace_file.empty() && !gw::trace::open(o.trace_file))
    return bad_arguments("cannot write the trace file " + o.trace_file);
  if (!o.headless) {
    gw::log::write("this build has no window yet: running the headless demo");
    o.headless = true;
  }
  const double seconds = o.seconds.value_or(kDemoSeconds);

  gw::App::set_identity(title->identity);
  gw::KeyValueStore::open_global(o.store.empty() ? gw::default_store_path(title->identity.app_id) : o.store);
  Preferences::Forget();

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  int exit_code = 0;
  {
    gw::Engine engine;
    engine.set_assets_dir(o.assets);
    engine.set_build_list(title->build_list);
    if (o.level) {
      Preferences& p = Preferences::Instance();
      p.Level(*o.level);
      if (p.LevelUnlock() < *o.level) p.LevelUnlock(*o.level);  // as if the levels before were done
    }
    if (!engine.load_scene_now(start_scene)) {
      gw::log::write("cannot start: the scene " + start_scene + " did not load");
      exit_code = 1;
    } else {
      while (!gw::App::quit_requested() && g_signal == 0 && engine.time().real_time() + 1e-9 < seconds)
        engine.frame(kHeadlessFrame);
      char summary[160];
      std::snprintf(summary, sizeof summary, "run ended in scene %s after %.2f s (game time %.2f s)",
                    engine.scene_name().c_str(), engine.time().real_time(), engine.time().game_time());
      gw::log::write(summary);
    }
  }
  gw::KeyValueStore::close_global();
  gw::trace::close();
  gw::log::set_file({});
  return exit_code;
}
