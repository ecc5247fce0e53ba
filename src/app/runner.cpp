#include "app/runner.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

#include <CLI/CLI.hpp>

#include "app/exit_notice.hpp"
#include "app/title.hpp"
#include "autoplay/autopilot.hpp"
#include "autoplay/random_player.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "platform/app/app.hpp"
#include "platform/app/frame_loop.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/input/gamepad_feeder.hpp"
#include "platform/input/input_recorder.hpp"
#include "platform/input/keyboard_feeder.hpp"
#include "platform/input/platform_touch.hpp"
#include "platform/net/http_client.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/window.hpp"

namespace {

volatile std::sig_atomic_t g_signal = 0;
void on_signal(int s) { g_signal = s; }

constexpr double kHeadlessFrame = 1.0 / 60.0;  // the simulated clock's fixed frame
constexpr double kDemoSeconds = 30.0;          // a headless run without --seconds
constexpr double kAutoplaySeconds = 900.0;     // a headless --autoplay run without --seconds
constexpr int kAutoplayIncomplete = 3;         // exit code: --seconds ran out before the level was won
// The real clock's longest frame: after a stall (a dragged window, a debugger) the game goes on
// from where it was instead of catching up on every physics step it missed.
constexpr double kLongestFrame = 0.1;
// Where the display cannot pace the frames (no vsync), the loop rests to stay near 120 a second
// rather than spin a core.
constexpr double kShortestFrame = 1.0 / 120.0;
// How long the window stays open to say that progress could not be saved.
constexpr Uint64 kExitNoticeSeconds = 5;

// The assets installed beside the game (<prefix>/share/groundworks/assets for <prefix>/bin), else
// the source tree's that the build was made from.
std::string default_assets() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "groundworks" / "assets";
    if (std::filesystem::is_directory(installed / "titles", ec)) return installed.string();
  }
  return GW_ASSETS_DIR;
}

struct Options {
  bool headless = false;
  std::string title = "career";
  std::optional<int> level;
  std::string scene;
  std::optional<double> seconds;
  std::string store;
  std::string log_file;
  std::string trace_file;
  std::string assets = default_assets();
  std::string screenshot;
  int frames = 1;
  std::string size = "1280x720";
  std::string feed_host;  // this run's feed host, in place of the title's (or GW_FEED_HOST)
  bool autoplay = false;
  std::string autoplay_by;                    // "axes" (plain --autoplay) or "touch"
  bool touch_through_platform = false;        // the touch autopilot's fingers go out as the platform's touches
  std::optional<std::uint64_t> random_input;  // the random player's seed
  std::string quality;  // the 3D view's: low, medium, high (legacy: the old look); empty: the player's setting
  std::string record;
  std::string replay;
};

// The window's size from "WxH"; none when it is not one a screen could have.
std::optional<glm::ivec2> parse_size(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
  if (w < 320 || h < 200 || w > 7680 || h > 4320) return std::nullopt;
  return glm::ivec2(w, h);
}

// The window and what draws into it; both or neither. Members go in reverse order, so the
// renderer lets go of its GL buffers while the window's context still exists.
struct Display {
  std::unique_ptr<gw::Window> window;
  std::unique_ptr<gw::Renderer> renderer;
};

// What plays the game in the window, made once the engine exists and joined to its frame in
// this order: the window's events first, then the taps and the pad that act on them; the UI's
// frame is recorded before the 3D scene is drawn and drawn over it before the renderer shows it;
// the sounds last. It goes before the engine does, and takes its systems out of it first (the
// engine tells its systems about the objects it destroys as it goes).
struct Play {
  gw::Engine* engine = nullptr;
  std::unique_ptr<gw::UiSystem> ui;
  std::unique_ptr<gw::KeyboardFeeder> keyboard;
  std::unique_ptr<gw::GamepadFeeder> gamepad;
  std::unique_ptr<gw::UiRenderer> ui_renderer;
  std::unique_ptr<gw::Mixer> mixer;
  gw::Renderer* renderer = nullptr;  // the display's, while it is a service of the engine

  Play() = default;
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;
  ~Play() {
    if (!engine) return;
    if (renderer) engine->withdraw(*renderer);
    for (gw::EngineSystem* s : std::vector<gw::EngineSystem*>(engine->systems())) engine->remove_system(s);
  }

  void start(gw::Engine& e, Display& d, const std::string& assets) {
    engine = &e;
    e.add_system(d.window.get());
    d.window->deliver_keys_to(e.input());
    ui = std::make_unique<gw::UiSystem>(e);
    ui->attach(*d.window);
    ui->set_camera_gesture_axes({"Horizontal", "Vertical", "Fire1"});  // the cameras' turn, raise, zoom
    e.add_system(ui.get());
    keyboard = std::make_unique<gw::KeyboardFeeder>(e.input());
    keyboard->attach(*d.window);
    gamepad = std::make_unique<gw::GamepadFeeder>(e.input());
    gamepad->attach(*d.window);
    e.add_system(gamepad.get());
    try {
      ui_renderer = std::make_unique<gw::UiRenderer>(*d.window, *ui, assets);
      e.add_system(ui_renderer.get());
    } catch (const std::exception& failure) {
      gw::log::write(std::string("the UI cannot be drawn (") + failure.what() + "); the game runs without it");
    }
    e.add_system(d.renderer.get());
    e.provide(*d.renderer);  // for the Settings panel's graphics quality
    renderer = d.renderer.get();
    mixer = std::make_unique<gw::Mixer>(e);
    e.add_system(mixer.get());
  }
};

// Opens the game's window; on failure says why in one line and leaves `d` empty.
bool open_display(Display& d, const std::string& title, bool for_screenshot, glm::ivec2 size) {
  gw::WindowOptions w;
  w.title = title;
  w.width = size.x;
  w.height = size.y;
  w.vsync = !for_screenshot;
  std::string error;
  d.window = gw::Window::open(w, &error);
  if (d.window) {
    try {
      d.renderer = std::make_unique<gw::Renderer>(*d.window);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      d.window.reset();
    }
  }
  gw::log::write("no window could be opened (" + error + "): running headless");
  return false;
}

int bad_arguments(const std::string& what) {
  std::fprintf(stderr, "groundworks: %s\n", what.c_str());
  return 2;
}

}  // namespace

int run_game(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) is a failed write, which the store, the log
  // and the trace survive, rather than the end of the game.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  CLI::App cli{"Groundworks: drive construction machines and finish the site's tasks."};
  CLI::Option* headless =
      cli.add_flag("--headless", o.headless, "run without a window on a simulated clock (deterministic)");
  cli.add_option("--title", o.title, "which game to play")->check(CLI::IsMember({"career", "pipeline"}));
  cli.add_option("--level", o.level,
                 "store this level as the one to play (opening the levels before it) and start in the game scene");
  cli.add_option("--scene", o.scene, "start at this scene of the title");
  cli.add_option("--seconds", o.seconds, "stop after this many seconds of the clock (real time, not game time)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--store", o.store, "progress store file (default: in the user's data folder)");
  cli.add_option("--log", o.log_file, "also write the log to this file");
  cli.add_option("--trace", o.trace_file, "write one JSON line per game event to this file");
  cli.add_option("--assets", o.assets, "the assets folder")->check(CLI::ExistingDirectory);
  CLI::Option* screenshot =
      cli.add_option("--screenshot", o.screenshot,
                     "draw --frames frames on the fixed 1/60 s clock, save the picture to this PNG file and stop")
          ->excludes(headless);
  cli.add_option("--frames", o.frames, "with --screenshot: how many frames to run before the picture (default 1)")
      ->needs(screenshot)
      ->check(CLI::PositiveNumber);
  cli.add_option(
      "--random-input", o.random_input,
      "a random player plays from this seed; with --level it keeps to that level and --seconds counts play in it");
  cli.add_option("--size", o.size, "the window's size in screen units, WxH (default 1280x720)");
  cli.add_option("--feed-host", o.feed_host,
                 "fetch the promotion and ad-switch feeds from this http or https host, or file:feeds "
                 "(the bundled ones), for this run (also GW_FEED_HOST)");
  cli.add_option("--quality", o.quality,
                 "the 3D view's quality for this run: low, medium or high (default: the one chosen in Settings, "
                 "else medium); legacy draws it the old way, without shadows")
      ->check(CLI::IsMember({"legacy", "low", "medium", "high"}));
  cli.add_flag("--autoplay{axes}", o.autoplay_by,
               "the autopilot plays the level of the game scene; headless, the run ends when it is won; "
               "--autoplay=touch plays through pointers on the on-screen controls only")
      ->check(CLI::IsMember({"axes", "touch"}));
  cli.add_flag("--touch-through-platform", o.touch_through_platform,
               "with --autoplay=touch in a window: the fingers go out through the platform's own touch input "
               "(SDL's touch events; in the browser, the page's) and come back as a touch screen's");
  cli.add_option("--record", o.record, "write every input the game takes, frame by frame, to this file");
  CLI::Option* replay = cli.add_option(
      "--replay", o.replay, "play a recording back: its title, level and inputs, frame for frame, then stop");
  replay->excludes("--autoplay")->excludes("--random-input")->excludes("--screenshot");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  o.autoplay = !o.autoplay_by.empty();
  if (o.touch_through_platform && (o.autoplay_by != "touch" || o.headless))
    return bad_arguments("--touch-through-platform needs --autoplay=touch and a window");

  // A replay starts where its recording started; a store as that run found it gives the same game.
  std::unique_ptr<gw::InputRecorder> replaying;
  if (!o.replay.empty()) {
    std::string error;
    replaying = gw::InputRecorder::replay(o.replay, &error);
    if (!replaying) return bad_arguments(error);
    o.title = replaying->start().title;
    o.level = replaying->start().level;
    o.scene = replaying->start().scene;
    if (o.title != "career" && o.title != "pipeline")
      return bad_arguments("the recording " + o.replay + " names no title");
  }

  const auto window_size = parse_size(o.size);
  if (!window_size) return bad_arguments("--size must be WxH, from 320x200 to 7680x4320, not " + o.size);
  if (o.feed_host.empty())
    if (const char* env = std::getenv("GW_FEED_HOST"); env && *env) o.feed_host = env;
  if (std::string why; !Title::set_feed_host(o.feed_host, &why))
    return bad_arguments("the feed host " + o.feed_host + ": " + why);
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

  if (!o.log_file.empty() && !gw::log::set_file(o.log_file))
    return bad_arguments("cannot write the log file " + o.log_file);
  if (!o.trace_file.empty() && !gw::trace::open(o.trace_file))
    return bad_arguments("cannot write the trace file " + o.trace_file);

  gw::App::set_identity(title->identity);
  Display display;
  const bool want_screenshot = !o.screenshot.empty();
  if (!o.headless && !open_display(display, title->identity.product_name, want_screenshot, *window_size)) {
    if (want_screenshot) {
      gw::log::write("cannot take the screenshot " + o.screenshot + " without a window");
      gw::trace::close();
      gw::log::set_file({});
      return 1;
    }
    o.headless = true;
  }
  // Headless runs and screenshots use the fixed clock, so that they come out the same every
  // time; a window on its own runs on the real clock until it is closed or --seconds is up.
  const bool real_clock = !o.headless && !want_screenshot;
  const double seconds = o.seconds.value_or(o.headless && !replaying ? (o.autoplay ? kAutoplaySeconds : kDemoSeconds)
                                                                     : std::numeric_limits<double>::infinity());
  gw::KeyValueStore::open_global(o.store.empty() ? gw::default_store_path(title->identity.app_id) : o.store);
  Preferences::SetLevelCount(title->levels);
  Preferences::Forget();
  Settings::Forget();
  // The graphics quality chosen in Settings, unless --quality picks one for this run.
  if (display.renderer)
    if (const auto q =
            gw::Renderer::parse_quality(o.quality.empty() ? Settings::Instance().values().graphicsQuality : o.quality))
      display.renderer->set_quality(*q);

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  int exit_code = 0;
  {
    // Downloads advance once a frame; the engine goes first. On the fixed clock the game sees each
    // one on a fixed frame after it started, so that the machine's speed changes nothing; on the
    // real clock as soon as it is there, never waiting for it.
    gw::HttpClient http({}, real_clock ? gw::HttpClient::Delivery::WhenReady : gw::HttpClient::Delivery::OnFixedFrame);
    std::unique_ptr<gw::InputRecorder> recording;
    if (!o.record.empty()) {
      std::string error;
      recording = gw::InputRecorder::record(o.record, {o.title, o.level, o.scene, o.random_input}, &error);
      if (recording)
        http.on_delivered([&r = *recording](std::uint64_t d, std::uint64_t frames) { r.delivered(d, frames); });
      else gw::log::write(error + ": the game runs without recording");
    }
    if (replaying) http.follow_plan(replaying->delivery_plan());
    gw::Engine engine;
    gw::PhysicsWorld physics(engine);  // goes before the engine does
    engine.add_system(&http);
    engine.set_assets_dir(o.assets);
    Play play;
    if (display.window) play.start(engine, display, o.assets);
    std::unique_ptr<Autopilot> autopilot;    // goes before the engine does
    std::unique_ptr<gw::UiSystem> touch_ui;  // the touch autopilot's screen when there is no window
    if (o.autoplay) {
      autopilot = std::make_unique<Autopilot>(engine);
      if (o.autoplay_by == "touch") {
        // After the autopilot, so its fingers are taken in the frame it decides them.
        gw::UiSystem* ui = play.ui.get();
        if (ui) {
          engine.remove_system(ui);
        } else {
          touch_ui = std::make_unique<gw::UiSystem>(engine);
          touch_ui->set_screen_size(glm::vec2(*window_size));
          touch_ui->set_camera_gesture_axes({"Horizontal", "Vertical", "Fire1"});
          ui = touch_ui.get();
        }
        engine.add_system(ui);
        if (o.touch_through_platform) {
          autopilot->use_touch(*ui, [ui](TouchDriver::Phase phase, std::int64_t id, glm::vec2 at) {
            const auto p = phase == TouchDriver::Phase::Down ? gw::TouchPhase::Down
                           : phase == TouchDriver::Phase::Up ? gw::TouchPhase::Up
                                                             : gw::TouchPhase::Move;
            gw::send_platform_touch(p, id, at, ui->screen_size());
          });
        } else {
          autopilot->use_touch(*ui);
        }
      }
    }
    if (replaying) replaying->join(engine);  // where a player's inputs would come from
    if (recording) recording->join(engine);  // it taps the engine's input
    const auto wall_start = std::chrono::steady_clock::now();
    engine.set_build_list(title->build_list);
    title->use_bindings(engine);
    if (o.level) {
      Preferences& p = Preferences::Instance();
      p.Level(*o.level);
      if (p.LevelUnlock() < *o.level) p.LevelUnlock(*o.level);  // as if the levels before were done
    }
    std::unique_ptr<RandomPlayer> random;
    if (o.random_input) {
      random = std::make_unique<RandomPlayer>(engine, *o.random_input, play.ui.get());
      if (o.level) random->keep_level(*o.level);
    }
    if (!engine.load_scene_now(start_scene)) {
      gw::log::write("cannot start: the scene " + start_scene + " did not load");
      exit_code = 1;
    } else {
      auto running = [&] {
        const double played = random ? random->played_seconds() : engine.time().real_time();
        return !gw::App::quit_requested() && g_signal == 0 && played + 1e-9 < seconds;
      };
      // One frame, then the other title if the menu asked for it (between frames, never inside one).
      auto step = [&](double real_seconds) {
        if (recording) recording->begin_frame(real_seconds);
        if (replaying) replaying->begin_frame(real_seconds);
        engine.frame(real_seconds);
        const auto id = gw::App::take_title_request();
        if (!id || *id == gw::App::identity().title) return;
        const auto next = Title::load(o.assets, *id);
        if (next && !next->enter(engine, next->store_path(o.store, o.title), "MainMenu")) {
          gw::log::write("the title " + *id + " has no main menu to start at");
        } else if (next && display.window) {
          display.window->set_title(next->identity.product_name);  // the desktop names the game played
        }
      };
      if (replaying) {
        // The recorded frames, whatever clock the recording ran on; then the run is over.
        while (running())
          if (const auto dt = replaying->next_frame()) step(*dt);
          else break;
      } else if (real_clock) {
        const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        gw::run_frame_loop([&] {
          if (!running()) return false;
          const Uint64 now = SDL_GetPerformanceCounter();
          step(std::min(static_cast<double>(now - last) / ticks_per_second, kLongestFrame));
          last = now;
          const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks_per_second;
          if (!gw::frames_driven_by_browser() && !display.window->vsync() && spent < kShortestFrame)
            SDL_Delay(static_cast<Uint32>((kShortestFrame - spent) * 1000.0));
          return true;
        });
      } else if (want_screenshot) {
        for (int n = 1; n <= o.frames && running(); ++n) {
          // The last frame: the last of --frames, or the one that reaches --seconds.
          if (n == o.frames || engine.time().real_time() + kHeadlessFrame + 1e-9 >= seconds)
            display.renderer->save_png_at_present(o.screenshot);
          step(kHeadlessFrame);
        }
        if (!display.renderer->screenshot_result()) {
          // The game quit before the last frame: the scene as it was left, without the UI.
          display.renderer->draw_scene();
          display.renderer->save_png_at_present(o.screenshot);
          display.renderer->present();
        }
        if (*display.renderer->screenshot_result()) {
          const glm::ivec2 size = display.window->drawable_size();
          gw::log::write("screenshot " + o.screenshot + " saved (" + std::to_string(size.x) + "x" +
                         std::to_string(size.y) + ")");
        } else {
          exit_code = 1;  // the renderer has said why
        }
      } else {
        while (running() && !(autopilot && autopilot->level_complete())) step(kHeadlessFrame);
      }
      if (autopilot) {
        const bool won = autopilot->level_complete();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        char line[200];
        std::snprintf(line, sizeof line, "autoplay level %d: %s, game time %.2f s, wall time %.2f s",
                      Preferences::Instance().Level(), won ? "complete" : "not complete", engine.time().game_time(),
                      wall);
        std::printf("%s\n", line);
        std::fflush(stdout);
        gw::log::write(line);
        if (o.headless && !won) exit_code = kAutoplayIncomplete;
      }
      // The last save, while the window is still open to say that it failed.
      const std::string unsaved = gw::KeyValueStore::global().save_before_exit();
      if (!unsaved.empty() && play.ui_renderer) {
        auto notice_object = std::make_shared<gw::SceneObject>("ExitNotice");
        notice_object->add_component<ExitNotice>().text = unsaved;
        engine.add_root(std::move(notice_object));
        engine.time().set_time_scale(0.0f);  // the game stands still under it
        if (real_clock) {
          const Uint64 until = SDL_GetPerformanceCounter() + kExitNoticeSeconds * SDL_GetPerformanceFrequency();
          while (SDL_GetPerformanceCounter() < until) {
            engine.frame(kHeadlessFrame);
            SDL_Delay(static_cast<Uint32>(kHeadlessFrame * 1000.0));
          }
        } else {
          for (int n = 0; n < static_cast<int>(kExitNoticeSeconds) * 60; ++n) engine.frame(kHeadlessFrame);
        }
      }
      char summary[160];
      std::snprintf(summary, sizeof summary, "run ended in scene %s after %.2f s (game time %.2f s)",
                    engine.scene_name().c_str(), engine.time().real_time(), engine.time().game_time());
      gw::log::write(summary);
    }
    if (touch_ui) engine.remove_system(touch_ui.get());
    http.on_delivered({});
    replaying.reset();  // both leave the engine's frame before it goes
    recording.reset();
  }
  gw::KeyValueStore::close_global();
  gw::trace::close();
  gw::log::set_file({});
  return exit_code;
}
