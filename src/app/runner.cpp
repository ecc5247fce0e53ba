#include "app/runner.hpp"
#include "game_flow/flow_names.hpp"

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

// The window and what draws into it; both or neither. The renderer lets go of its GL buffers
// first, while the window's context still exists.
struct Display {
  std::unique_ptr<gw::Window> window;
  std::unique_ptr<gw::Renderer> renderer;

  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display() {
    renderer.reset();
    window.reset();
  }
};

// What plays the game in the window, made once the engine exists and joined to its frame in
// this order: the window's events first, then the taps and the pad that act on them; the UI's
// frame is recorded before the 3D scene is drawn and drawn over it before the renderer shows it;
// the sounds last. The session stops it before the engine goes.
struct Play {
  gw::Engine* engine = nullptr;
  std::unique_ptr<gw::UiSystem> ui;
  std::unique_ptr<gw::KeyboardFeeder> keyboard;
  std::unique_ptr<gw::GamepadFeeder> gamepad;
  std::unique_ptr<gw::UiRenderer> ui_renderer;
  std::unique_ptr<gw::Mixer> mixer;
  gw::Renderer* renderer = nullptr;  // the display's, while it is a service of the engine

  // Takes every system out of the engine, so none is told of the objects the engine destroys
  // after the systems have gone, then lets them go, the last made first.
  void stop() {
    if (!engine) return;
    if (renderer) engine->withdraw(*renderer);
    for (gw::EngineSystem* s : std::vector<gw::EngineSystem*>(engine->systems())) engine->remove_system(s);
    engine = nullptr;
    mixer.reset();
    ui_renderer.reset();
    gamepad.reset();
    keyboard.reset();
    ui.reset();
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
    d.renderer->draw_engine(e);
    e.provide(*d.renderer);  // for the Settings panel's graphics quality
    renderer = d.renderer.get();
    mixer = std::make_unique<gw::Mixer>(e);
    e.add_system(mixer.get());
  }
};

// Opens the game's window; on failure says why in one line and leaves `d` empty.
bool open_display(Display& d, const std::string& title, bool for_screenshot, glm::ivec2 size, bool depths) {
  gw::WindowOptions w;
  w.title = title;
  w.width = size.x;
  w.height = size.y;
  w.vsync = !for_screenshot;
  w.depths = depths;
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

// ---- Options ----

// Reads the command line into `o`; an exit code when the run ends here (help, a bad flag).
std::optional<int> read_command_line(int argc, char** argv, Options& o) {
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
  return std::nullopt;
}

// What the run starts from once the options have been checked against the title.
struct Plan {
  Title title;
  std::string start_scene;
  glm::ivec2 window_size{0};
  std::unique_ptr<gw::InputRecorder> replaying;  // the recording played back, if any
};

// Checks the options against the recording, the feed host and the title; an exit code when
// they do not fit. A replay starts where its recording started.
std::optional<int> make_plan(Options& o, Plan& plan) {
  if (!o.replay.empty()) {
    std::string error;
    plan.replaying = gw::InputRecorder::replay(o.replay, &error);
    if (!plan.replaying) return bad_arguments(error);
    o.title = plan.replaying->start().title;
    o.level = plan.replaying->start().level;
    o.scene = plan.replaying->start().scene;
    if (o.title != "career" && o.title != "pipeline")
      return bad_arguments("the recording " + o.replay + " names no title");
  }
  const auto window_size = parse_size(o.size);
  if (!window_size) return bad_arguments("--size must be WxH, from 320x200 to 7680x4320, not " + o.size);
  plan.window_size = *window_size;
  if (o.feed_host.empty())
    if (const char* env = std::getenv("GW_FEED_HOST"); env && *env) o.feed_host = env;
  if (std::string why; !Title::set_feed_host(o.feed_host, &why))
    return bad_arguments("the feed host " + o.feed_host + ": " + why);
  auto title = Title::load(o.assets, o.title);
  if (!title) return 1;
  plan.title = std::move(*title);
  if (o.level && (*o.level < 1 || *o.level > plan.title.levels))
    return bad_arguments("--level must be between 1 and " + std::to_string(plan.title.levels) + " for " + o.title);
  plan.start_scene = o.level ? scenes::kGame : plan.title.build_list.front().name;
  if (!o.scene.empty()) {
    const auto& list = plan.title.build_list;
    if (std::none_of(list.begin(), list.end(), [&](const gw::SceneEntry& e) { return e.name == o.scene; }))
      return bad_arguments("--scene " + o.scene + " is not a scene of " + o.title);
    plan.start_scene = o.scene;
  }
  return std::nullopt;
}

// The log file, the trace and the progress store of the run: each closed when it goes, the
// store first (its last save may still have a line to log).
struct RunFiles {
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    gw::KeyValueStore::close_global();
    gw::trace::close();
    gw::log::set_file({});
  }
  // The exit code, its reason said, when a file cannot be written.
  std::optional<int> open(const Options& o) {
    if (!o.log_file.empty() && !gw::log::set_file(o.log_file))
      return bad_arguments("cannot write the log file " + o.log_file);
    if (!o.trace_file.empty() && !gw::trace::open(o.trace_file))
      return bad_arguments("cannot write the trace file " + o.trace_file);
    return std::nullopt;
  }
};

// ---- The session: what plays, and the loops ----

// Everything one run plays with. Made in the order the frame needs it (downloads, the engine,
// physics, the window's systems, the autopilot, the random player) and taken down by hand in
// the reverse order in the destructor: whatever joined the engine's frame leaves it before the
// engine goes, and the engine goes before the downloads it was handed.
class Session {
public:
  Session(const Options& o, Plan& plan, Display& display, bool real_clock)
      : o_(o), display_(display), real_clock_(real_clock), replaying_(std::move(plan.replaying)) {
    // Downloads advance once a frame; the engine goes first. On the fixed clock the game sees
    // each one on a fixed frame after it started, so that the machine's speed changes nothing;
    // on the real clock as soon as it is there, never waiting for it.
    http_ = std::make_unique<gw::HttpClient>(
        gw::HttpLimits{}, real_clock ? gw::HttpClient::Delivery::WhenReady : gw::HttpClient::Delivery::OnFixedFrame);
    start_recording();
    if (replaying_) http_->follow_plan(replaying_->delivery_plan());
    engine_ = std::make_unique<gw::Engine>();
    physics_ = std::make_unique<gw::PhysicsWorld>(*engine_);
    engine_->add_system(http_.get());
    engine_->set_assets_dir(o.assets);
    if (display.window) play_.start(*engine_, display, o.assets);
    if (o.autoplay) start_autopilot(plan.window_size);
    if (replaying_) replaying_->join(*engine_);  // where a player's inputs would come from
    if (recording_) recording_->join(*engine_);  // it taps the engine's input
    engine_->set_build_list(plan.title.build_list);
    plan.title.use_bindings(*engine_);
    if (o.level) {
      Preferences& p = Preferences::Instance();
      p.Level(*o.level);
      if (p.LevelUnlock() < *o.level) p.LevelUnlock(*o.level);  // as if the levels before were done
    }
    if (o.random_input) {
      random_ = std::make_unique<RandomPlayer>(*engine_, *o.random_input, play_.ui.get());
      if (o.level) random_->keep_level(*o.level);
    }
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    if (touch_ui_) engine_->remove_system(touch_ui_.get());
    http_->on_delivered({});
    replaying_.reset();  // both leave the engine's frame before it goes
    recording_.reset();
    random_.reset();
    touch_ui_.reset();
    autopilot_.reset();
    play_.stop();
    physics_.reset();
    engine_.reset();
    http_.reset();
  }

  gw::Engine& engine() { return *engine_; }

  // Plays from `scene` until the run is over, then says how it went; the exit code.
  int play(const std::string& scene, double seconds) {
    seconds_ = seconds;
    wall_start_ = std::chrono::steady_clock::now();
    if (!engine_->load_scene_now(scene)) {
      gw::log::write("cannot start: the scene " + scene + " did not load");
      return 1;
    }
    int exit_code = 0;
    if (replaying_) run_recorded();
    else if (real_clock_) run_real_clock();
    else if (!o_.screenshot.empty()) exit_code = run_screenshot();
    else run_fixed_clock();
    if (autopilot_ && !report_autoplay() && o_.headless) exit_code = kAutoplayIncomplete;
    save_before_exit();
    report_end();
    return exit_code;
  }

private:
  void start_recording() {
    if (o_.record.empty()) return;
    std::string error;
    recording_ = gw::InputRecorder::record(o_.record, {o_.title, o_.level, o_.scene, o_.random_input}, &error);
    if (!recording_) {
      gw::log::write(error + ": the game runs without recording");
      return;
    }
    http_->on_delivered([&r = *recording_](std::uint64_t d, std::uint64_t frames) { r.delivered(d, frames); });
  }

  void start_autopilot(glm::ivec2 window_size) {
    autopilot_ = std::make_unique<Autopilot>(*engine_);
    if (o_.autoplay_by != "touch") return;
    // After the autopilot, so its fingers are taken in the frame it decides them.
    gw::UiSystem* ui = play_.ui.get();
    if (ui) {
      engine_->remove_system(ui);
    } else {
      touch_ui_ = std::make_unique<gw::UiSystem>(*engine_);
      touch_ui_->set_screen_size(glm::vec2(window_size));
      touch_ui_->set_camera_gesture_axes({"Horizontal", "Vertical", "Fire1"});
      ui = touch_ui_.get();
    }
    engine_->add_system(ui);
    if (!o_.touch_through_platform) {
      autopilot_->use_touch(*ui);
      return;
    }
    autopilot_->use_touch(*ui, [ui](TouchDriver::Phase phase, std::int64_t id, glm::vec2 at) {
      const auto p = phase == TouchDriver::Phase::Down ? gw::TouchPhase::Down
                     : phase == TouchDriver::Phase::Up ? gw::TouchPhase::Up
                                                       : gw::TouchPhase::Move;
      gw::send_platform_touch(p, id, at, ui->screen_size());
    });
  }

  bool running() const {
    const double played = random_ ? random_->played_seconds() : engine_->time().real_time();
    return !gw::App::quit_requested() && g_signal == 0 && played + 1e-9 < seconds_;
  }

  // One frame, then the other title if the menu asked for it (between frames, never inside one).
  void step(double real_seconds) {
    if (recording_) recording_->begin_frame(real_seconds);
    if (replaying_) replaying_->begin_frame(real_seconds);
    engine_->frame(real_seconds);
    const auto id = gw::App::take_title_request();
    if (!id || *id == gw::App::identity().title) return;
    const auto next = Title::load(o_.assets, *id);
    if (next && !next->enter(*engine_, next->store_path(o_.store, o_.title), scenes::kMainMenu)) {
      gw::log::write("the title " + *id + " has no main menu to start at");
    } else if (next && display_.window) {
      display_.window->set_title(next->identity.product_name);  // the desktop names the game played
    }
  }

  // The recorded frames, whatever clock the recording ran on; then the run is over.
  void run_recorded() {
    while (running())
      if (const auto dt = replaying_->next_frame()) step(*dt);
      else break;
  }

  void run_real_clock() {
    const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    gw::run_frame_loop([&] {
      if (!running()) return false;
      const Uint64 now = SDL_GetPerformanceCounter();
      step(std::min(static_cast<double>(now - last) / ticks_per_second, kLongestFrame));
      last = now;
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticks_per_second;
      if (!gw::frames_driven_by_browser() && !display_.window->vsync() && spent < kShortestFrame)
        SDL_Delay(static_cast<Uint32>((kShortestFrame - spent) * 1000.0));
      return true;
    });
  }

  // --frames frames on the fixed clock, the picture taken at the last; 1 when it was not saved.
  int run_screenshot() {
    gw::Renderer& renderer = *display_.renderer;
    for (int n = 1; n <= o_.frames && running(); ++n) {
      // The last frame: the last of --frames, or the one that reaches --seconds.
      if (n == o_.frames || engine_->time().real_time() + kHeadlessFrame + 1e-9 >= seconds_)
        renderer.save_png_at_present(o_.screenshot);
      step(kHeadlessFrame);
    }
    if (!renderer.screenshot_result()) {
      // The game quit before the last frame: the scene as it was left, without the UI.
      renderer.draw_scene();
      renderer.save_png_at_present(o_.screenshot);
      renderer.present();
    }
    if (!*renderer.screenshot_result()) return 1;  // the renderer has said why
    const glm::ivec2 size = display_.window->drawable_size();
    gw::log::write("screenshot " + o_.screenshot + " saved (" + std::to_string(size.x) + "x" + std::to_string(size.y) +
                   ")");
    return 0;
  }

  void run_fixed_clock() {
    while (running() && !(autopilot_ && autopilot_->level_complete())) step(kHeadlessFrame);
  }

  // The autopilot's line on stdout and in the log; whether it won the level.
  bool report_autoplay() const {
    const bool won = autopilot_->level_complete();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
    char line[200];
    std::snprintf(line, sizeof line, "autoplay level %d: %s, game time %.2f s, wall time %.2f s",
                  Preferences::Instance().Level(), won ? "complete" : "not complete", engine_->time().game_time(),
                  wall);
    std::printf("%s\n", line);
    std::fflush(stdout);
    gw::log::write(line);
    return won;
  }

  // The last save, while the window is still open to say that it failed.
  void save_before_exit() {
    const std::string unsaved = gw::KeyValueStore::global().save_before_exit();
    if (unsaved.empty() || !play_.ui_renderer) return;
    auto notice_object = std::make_shared<gw::SceneObject>("ExitNotice");
    notice_object->add_component<ExitNotice>().text = unsaved;
    engine_->add_root(std::move(notice_object));
    engine_->time().set_time_scale(0.0f);  // the game stands still under it
    if (real_clock_) {
      const Uint64 until = SDL_GetPerformanceCounter() + kExitNoticeSeconds * SDL_GetPerformanceFrequency();
      while (SDL_GetPerformanceCounter() < until) {
        engine_->frame(kHeadlessFrame);
        SDL_Delay(static_cast<Uint32>(kHeadlessFrame * 1000.0));
      }
    } else {
      for (int n = 0; n < static_cast<int>(kExitNoticeSeconds) * 60; ++n) engine_->frame(kHeadlessFrame);
    }
  }

  void report_end() const {
    char summary[160];
    std::snprintf(summary, sizeof summary, "run ended in scene %s after %.2f s (game time %.2f s)",
                  engine_->scene_name().c_str(), engine_->time().real_time(), engine_->time().game_time());
    gw::log::write(summary);
  }

  const Options& o_;
  Display& display_;
  const bool real_clock_;
  double seconds_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  std::unique_ptr<gw::InputRecorder> replaying_;
  std::unique_ptr<gw::HttpClient> http_;
  std::unique_ptr<gw::InputRecorder> recording_;
  std::unique_ptr<gw::Engine> engine_;
  std::unique_ptr<gw::PhysicsWorld> physics_;
  Play play_;
  std::unique_ptr<Autopilot> autopilot_;
  std::unique_ptr<gw::UiSystem> touch_ui_;  // the touch autopilot's screen when there is no window
  std::unique_ptr<RandomPlayer> random_;
};

}  // namespace

int run_game(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) is a failed write, which the store, the log
  // and the trace survive, rather than the end of the game.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  if (const auto done = read_command_line(argc, argv, o)) return *done;
  Plan plan;
  if (const auto bad = make_plan(o, plan)) return *bad;
  RunFiles files;
  if (const auto bad = files.open(o)) return *bad;

  gw::App::set_identity(plan.title.identity);
  gw::KeyValueStore::open_global(o.store.empty() ? gw::default_store_path(plan.title.identity.app_id) : o.store);
  Preferences::SetLevelCount(plan.title.levels);
  Preferences::Forget();
  Settings::Forget();
  // The graphics quality chosen in Settings, unless --quality picks one for this run; the window
  // is made for it (a quality chosen later in Settings works in it too).
  const auto quality =
      gw::Renderer::parse_quality(o.quality.empty() ? Settings::Instance().values().graphicsQuality : o.quality);
  Display display;
  const bool want_screenshot = !o.screenshot.empty();
  if (!o.headless && !open_display(display, plan.title.identity.product_name, want_screenshot, plan.window_size,
                                   quality && gw::Renderer::wants_window_depths(*quality))) {
    if (want_screenshot) {
      gw::log::write("cannot take the screenshot " + o.screenshot + " without a window");
      return 1;
    }
    o.headless = true;
  }
  // Headless runs and screenshots use the fixed clock, so that they come out the same every
  // time; a window on its own runs on the real clock until it is closed or --seconds is up.
  const bool real_clock = !o.headless && !want_screenshot;
  const double seconds =
      o.seconds.value_or(o.headless && !plan.replaying ? (o.autoplay ? kAutoplaySeconds : kDemoSeconds)
                                                       : std::numeric_limits<double>::infinity());
  if (display.renderer && quality) display.renderer->set_quality(*quality);

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  // The session goes first, then the window it drew in, then the files it wrote.
  Session session(o, plan, display, real_clock);
  return session.play(plan.start_scene, seconds);
}
