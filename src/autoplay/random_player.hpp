#pragma once
// A player who does anything at all: for soaking the game in every scene. From a seeded
// generator, so one seed always plays the same game on the simulated clock.
//   - Every control axis the machines and the free camera read is held at a random value (at
//     rest, at full deflection or part way) for a random stretch of 0.2 to 5 seconds.
//   - Every 1 to 20 seconds it taps one of the buttons shown on screen, at its centre, through
//     the UI's own taps: only a button that is on top there and takes taps is pressed, and never
//     one that would open a browser or quit (off_limits).
//   - Every 10 to 60 seconds it presses one of the speed keys 7, 8, 9 and 0; after a slow or
//     frozen speed it presses 0 within 1 to 8 seconds, as a player would who tried it out.
// Stretches are in real time, so a paused or frozen game still gets taps and keys.
//
// keep_level(N) holds the run in level N of the game scene: whenever the player has left it
// (next, replay, main menu, the other title) it goes back through the loading scene, with N
// stored as the level to play. Once a simulated minute it writes one log line:
//   "random input minute 5: scene Game, level 3, 287.4 s played, game time 250.1 s,
//    rss 81234 kB, peak 90112 kB"  (played: see played_seconds)

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"

namespace gw {
class UiSystem;
}

class RandomPlayer : public gw::EngineSystem {
public:
  static constexpr std::string_view kSource = "random";  // its source of the named axes
  // The speed keys, as key codes: '7' freezes, '8' and '9' slow down, '0' is normal speed.
  static constexpr int kSpeedKeys[] = {'7', '8', '9', '0'};
  static constexpr int kNormalSpeedKey = '0';

  // Joins the engine's frame until destroyed. It taps through `ui`; without one (a headless
  // run) it makes a UI system of its own, which takes taps on a 1280x720 screen.
  RandomPlayer(gw::Engine& engine, std::uint64_t seed, gw::UiSystem* ui = nullptr);
  ~RandomPlayer() override;
  RandomPlayer(const RandomPlayer&) = delete;
  RandomPlayer& operator=(const RandomPlayer&) = delete;

  void keep_level(int level);
  // Real seconds played: in the kept level when there is one, else since the start.
  double played_seconds() const;

  // Handlers a random player never presses: they open a browser or quit the game.
  static bool off_limits(std::string_view handler);

  // What it did this frame, for tests that replay a seed: one line per change of an axis, key
  // or tap ("Steer -0.42", "key 55", "tap /Canvas/Pause").
  const std::vector<std::string>& actions() const { return actions_; }

  void sample_input() override;

private:
  struct Held {
    std::string_view axis;
    float low = -1.0f;  // the brake only goes one way
    double until = 0;
  };

  void move_axes(double now);
  void tap_a_button(double now);
  void press_speed_keys(double now);
  void stay_in_level();
  void write_minute(double now);
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  gw::Engine& engine_;
  gw::UiSystem* ui_;
  std::unique_ptr<gw::UiSystem> own_ui_;
  std::mt19937_64 rng_;
  std::vector<Held> held_;
  double next_tap_ = 0;
  double next_speed_ = 0;
  int key_down_ = 0;             // a key pressed last frame, let go this frame
  int speed_ = kNormalSpeedKey;  // the speed key pressed last
  int level_ = 0;                // the level kept; 0: none
  std::string title_;            // the title the run started in
  double in_level_ = 0;
  int minutes_written_ = 0;
  std::vector<std::string> actions_;
};
