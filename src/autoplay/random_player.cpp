/*
 * Plays random input into the engine once a frame, every choice drawn from one seeded generator.
 * The constructor registers the object as an engine system; sample_input then first steers the run
 * back to the kept level, next moves axes, speed keys and taps, and last writes the minute line.
 * The axis, key and tap steps each wait for a real-time deadline and draw the next one when they
 * act. Since they share the generator, changing their order or number of draws changes what a seed
 * plays. The destructor withdraws whatever is still held.
 */
#include "autoplay/random_player.hpp"

#include <array>
#include <cstdio>

#include "game_flow/flow_names.hpp"
#include "game_flow/preferences.hpp"
#include "platform/app/app.hpp"
#include "platform/app/memory_use.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

// Every axis the machines, the worker and the free camera read.
constexpr std::array<std::string_view, 10> kAxes = {
    "Throttle",        "Brake",        "Steer",      "ExcvatorBody", "ExcvatorArm",
    "ExcvatorForeArm", "ExcvatorHand", "Horizontal", "Vertical",     "Fire1"};

// Buttons that leave the game for a browser or end it: the store pages, the privacy page, the
// maker's other games, and quit.
constexpr std::array<std::string_view, 6> kOffLimits = {"OnClickQuitButton", "OnClickPrivayButton", "btn_More_Fun",
                                                        "btn_rate_Now",      "goPromoGame",         "btn_Quit"};

constexpr double kShortestHold = 0.2, kLongestHold = 5.0;  // seconds an axis keeps its value
constexpr double kShortestTapGap = 1.0, kLongestTapGap = 20.0;
constexpr double kShortestSpeedGap = 10.0, kLongestSpeedGap = 60.0;
constexpr double kShortestSlowSpell = 1.0, kLongestSlowSpell = 8.0;

}  // namespace

RandomPlayer::RandomPlayer(gw::Engine& engine, std::uint64_t seed, gw::UiSystem* ui)
    : engine_(engine), ui_(ui), rng_(seed), title_(gw::App::identity().title) {
  // Without a caller's UI, ui_ points into own_ui_, so the rest of the class uses ui_ alone and
  // tests own_ui_ only for registering and removing it.
  if (!ui_) {
    own_ui_ = std::make_unique<gw::UiSystem>(engine);
    ui_ = own_ui_.get();
  }
  // A deadline of 0 has already passed, so each axis gets its first value on the first sampled
  // frame.
  for (std::string_view a : kAxes) held_.push_back({a, a == "Brake" ? 0.0f : -1.0f, 0});
  const double start = engine.time().real_time();
  next_tap_ = start + uniform(kShortestTapGap, kLongestTapGap);
  next_speed_ = start + uniform(kShortestSpeedGap, kLongestSpeedGap);
  // Minutes gone before the start count as written: starting at 130 s gives 2, so the first line
  // comes at 180 s.
  minutes_written_ = static_cast<int>(start / 60.0);
  // After the UI system, when it is one of the window's, so taps are seen a frame later as a
  // player's are; before our own, which is then the same thing.
  engine_.add_system(this);
  if (own_ui_) engine_.add_system(own_ui_.get());
}

RandomPlayer::~RandomPlayer() {
  char line[96];
  std::snprintf(line, sizeof line, "random input: %.1f s played", played_seconds());
  gw::log::write(level_ ? std::string(line) + " in level " + std::to_string(level_) : line);
  // Must be done here, since own_ui_ is destroyed right after this body and the engine would keep
  // a pointer to it.
  if (own_ui_) engine_.remove_system(own_ui_.get());
  engine_.remove_system(this);
  engine_.input().clear_source(kSource);
  // The release normally comes with the next sample_input, which will not run any more.
  if (key_down_) engine_.input().key_event(key_down_, false);
}

// Takes effect at the next sample_input; 0 ends the keeping. Seconds already counted in in_level_
// stay when the level changes.
void RandomPlayer::keep_level(int level) { level_ = level; }

double RandomPlayer::played_seconds() const { return level_ ? in_level_ : engine_.time().real_time(); }

bool RandomPlayer::off_limits(std::string_view handler) {
  for (std::string_view h : kOffLimits)
    if (h == handler) return true;
  return false;
}

void RandomPlayer::sample_input() {
  actions_.clear();
  const double now = engine_.time().real_time();
  stay_in_level();
  move_axes(now);
  press_speed_keys(now);
  tap_a_button(now);
  write_minute(now);
}

void RandomPlayer::move_axes(double now) {
  for (Held& h : held_) {
    if (now < h.until) continue;
    h.until = now + uniform(kShortestHold, kLongestHold);
    const double pick = uniform(0, 1);
    float value = 0;
    // Below 0.35 the axis rests, up to 0.7 it goes to full deflection, above that part way. With a
    // pick of 0.5 and a second draw of 0.3, Steer gets -1; Brake, whose low is 0, gets +1 without
    // a second draw.
    if (pick >= 0.35 && pick < 0.7) value = (h.low < 0 && uniform(0, 1) < 0.5) ? -1.0f : 1.0f;
    else if (pick >= 0.7) value = static_cast<float>(uniform(h.low, 1));
    engine_.input().set_axis(kSource, h.axis, value);
    char line[64];
    std::snprintf(line, sizeof line, "%.*s %.3f", static_cast<int>(h.axis.size()), h.axis.data(), value);
    actions_.emplace_back(line);
  }
}

void RandomPlayer::press_speed_keys(double now) {
  // Comes before the deadline check, so a key is down for one frame however far off the next press
  // is.
  if (key_down_) {
    engine_.input().key_event(key_down_, false);
    key_down_ = 0;
  }
  if (now < next_speed_) return;
  int key = kNormalSpeedKey;
  // Drawn only at normal speed; after any other key the next press must be '0'. Index 3 is '0'
  // itself, so about one draw in four leaves the speed as it was.
  if (speed_ == kNormalSpeedKey) key = kSpeedKeys[std::uniform_int_distribution<int>(0, 3)(rng_)];
  speed_ = key;
  key_down_ = key;
  engine_.input().key_event(key, true);
  actions_.push_back("key " + std::to_string(key));
  next_speed_ = now + (key == kNormalSpeedKey ? uniform(kShortestSpeedGap, kLongestSpeedGap)
                                              : uniform(kShortestSlowSpell, kLongestSlowSpell));
}

void RandomPlayer::tap_a_button(double now) {
  if (now < next_tap_) return;
  // Set before looking for buttons, so a screen with nothing to tap also waits out a whole gap.
  next_tap_ = now + uniform(kShortestTapGap, kLongestTapGap);
  struct Choice {
    const gw::SceneObject* object;
    glm::vec2 at;
  };
  std::vector<Choice> choices;
  const gw::UiRect screen{{0.0f, 0.0f}, ui_->screen_size()};
  for (const auto& e : ui_->layout()) {
    if (!gw::UiLayout::clickable(e)) continue;
    const auto handler = gw::Button::parse(e.button->on_click);
    // The name is compared without its target, so a listed handler is refused on whatever object
    // it sits.
    if (!handler || off_limits(handler->method)) continue;
    const glm::vec2 at = e.rect.center();
    // Where a finger would land: on screen, and on this button rather than something over it.
    if (!screen.contains(at) || ui_->control_at(at) != e.button) continue;
    choices.push_back({e.object, at});
  }
  if (choices.empty()) return;
  // The upper bound is inclusive and would wrap round on an empty list, hence the return above.
  const Choice& c = choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(rng_)];
  ui_->tap(c.at);
  actions_.push_back("tap " + c.object->path());
}

void RandomPlayer::stay_in_level() {
  // While a load is pending nothing is judged, or the same return would be requested again on each
  // frame.
  if (!level_ || engine_.load_pending()) return;
  if (gw::App::identity().title != title_) {
    gw::App::request_title(title_);  // the runner switches back after this frame
    return;
  }
  Preferences& p = Preferences::Instance();
  if (engine_.scene_name() == scenes::kGame && p.Level() == level_) {
    // Unscaled time keeps counting at slow or frozen speed.
    in_level_ += engine_.time().unscaled_delta();
    return;
  }
  if (p.Level() != level_) {
    // The unlocked level is only ever raised, so progress beyond the kept level survives.
    p.Level(level_);
    if (p.LevelUnlock() < level_) p.LevelUnlock(level_);
  }
  // The loading scene goes on to the game by itself.
  if (engine_.scene_name() != scenes::kLoadingScene) {
    gw::log::write("random input: back to level " + std::to_string(level_) + " from " + engine_.scene_name());
    engine_.load_scene(scenes::kLoadingScene);
  }
}

void RandomPlayer::write_minute(double now) {
  // The small tolerance lets a clock summed from frame steps count as 60 s when rounding leaves it
  // a hair short. One call writes at most one line, so after a long jump the missed minutes follow
  // one per frame.
  if (now + 1e-9 < (minutes_written_ + 1) * 60.0) return;
  ++minutes_written_;
  const gw::MemoryUse m = gw::memory_use();
  char line[256];
  std::snprintf(line, sizeof line,
                "random input minute %d: scene %s, level %d, %.1f s played, game time %.1f s, rss %ld kB, peak %ld kB",
                minutes_written_, engine_.scene_name().c_str(), Preferences::Instance().Level(), played_seconds(),
                engine_.time().game_time(), m.resident_kb, m.peak_kb);
  gw::log::write(line);
}
