// The random player: what it may press, what it feeds, and that a seed is one game.
#include "autoplay/random_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game_test_support.hpp"
#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/ui_test_support.hpp"

namespace {

using gw::test::at;
using gw::test::button;
using gw::test::canvas;
using gw::test::json;

// Runs RandomPlayer for minutes of game time and judges it by what it leaves behind: the actions
// it lists, the handlers its taps reach, the axis values in the input and the time scale. Each
// test loads its scene first, then builds the player, which acts by itself as engine.frame runs.
// Three tests use small JSON scenes whose content is known exactly; the speed test needs the real
// career scene.
class RandomPlayerTest : public gw::test::GameFixture {
protected:
  // The quit flag is reached through static calls on gw::App, not through the engine, so it can
  // outlast a test. Left set, it would end the tap test's loop before its first frame.
  void SetUp() override {
    GameFixture::SetUp();
    engine.input().reset();
    gw::App::clear_quit();
  }
  void TearDown() override {
    engine.input().reset();
    gw::App::clear_quit();
    GameFixture::TearDown();
  }
};

// Every pick button has its own number, so the recorded calls tell which one was hit. Only pick(1)
// is open to a player: the others are locked, under an inactive parent, covered by the Panel
// listed after them, off the screen, or in a group that is not interactable.
TEST_F(RandomPlayerTest, TapsOnlyWhatAPlayerCouldReachAndNeverTheWayOut) {
  const json consent = {{"name", "Consent"}, {"components", json::array({{{"type", "PrivacyPolicyController"}}})}};
  // The target is the Consent object, so a tap would run a handler there and not a pick; the quit
  // flag and the log, checked at the end, are where it would show.
  auto to_consent = [](const std::string& name, json rect, const std::string& handler) {
    return json{{"name", name},
                {"components", json::array({rect,
                                            {{"type", "Image"}},
                                            {{"type", "Button"}, {"on_click", handler}, {"target", "/Consent"}}})}};
  };
  ASSERT_TRUE(engine.load_scene_json(gw::test::scene(json::array({
      consent,
      canvas("C", json::array({
                      button("Open", at(100, 100, 100, 100), "pick(1)"),
                      button("Locked", at(250, 100, 100, 100), "pick(2)", {{"interactable", false}}),
                      {{"name", "Hidden"},
                       {"active", false},
                       {"children", json::array({button("B", at(100, 250, 100, 100), "pick(3)")})}},
                      button("Covered", at(400, 100, 100, 100), "pick(4)"),
                      {{"name", "Panel"}, {"components", json::array({at(380, 80, 200, 200), {{"type", "Image"}}})}},
                      button("OffScreen", at(1400, 100, 100, 100), "pick(5)"),
                      {{"name", "Faded"},
                       {"components", json::array({{{"type", "CanvasGroup"}, {"interactable", false}}})},
                       {"children", json::array({button("B", at(100, 400, 100, 100), "pick(6)")})}},
                      to_consent("Quit", at(600, 400, 100, 100), "OnClickQuitButton"),
                      to_consent("Privacy", at(750, 400, 100, 100), "OnClickPrivayButton"),
                  })),
  }))));
  RandomPlayer player(engine, 11);
  int frames_with_taps = 0;
  // 36,000 frames make the ten minutes. A quit ends the loop early, and the check on the flag then
  // fails.
  for (int f = 0; f < 10 * 60 * 60 && !gw::App::quit_requested(); ++f) {
    engine.frame(gw::test::kFrame);
    frames_with_taps += static_cast<int>(std::count_if(player.actions().begin(), player.actions().end(),
                                                       [](const std::string& a) { return a.rfind("tap ", 0) == 0; }));
  }
  const auto& calls = engine.find_component<gw::test::TapLog>()->calls;
  // With the longest gap of 20 s, 600 s still hold about 30 taps, so 20 leaves some room.
  EXPECT_GE(calls.size(), 20u) << "ten minutes of taps every 1 to 20 s";
  EXPECT_EQ(static_cast<int>(calls.size()), frames_with_taps) << "every tap it chose reached its button";
  // The set folds repeated taps into one entry, so a single tap on any other button makes it
  // differ.
  EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()), std::set<std::string>{"pick(1)"});
  EXPECT_FALSE(gw::App::quit_requested());
  for (const auto& line : log.lines()) EXPECT_NE(line.rfind("opened ", 0), 0u) << line;
}

TEST_F(RandomPlayerTest, HoldsEveryControlAxisAtRestFullAndPartWayForStretches) {
  ASSERT_TRUE(engine.load_scene_json(gw::test::scene(json::array())));
  RandomPlayer player(engine, 3);
  struct Seen {
    bool rest = false, full = false, partial = false, negative = false;
    int changes = 0;
    // Starts outside the range from -1 to 1, so the first frame counts as a change.
    float last = 2;
  };
  std::map<std::string, Seen> seen;
  const char* axes[] = {"Throttle",        "Brake",        "Steer",      "ExcvatorBody", "ExcvatorArm",
                        "ExcvatorForeArm", "ExcvatorHand", "Horizontal", "Vertical",     "Fire1"};
  const int frames = 5 * 60 * 60;
  for (int f = 0; f < frames; ++f) {
    engine.frame(gw::test::kFrame);
    for (const char* a : axes) {
      const float v = engine.input().axis(a);
      Seen& s = seen[a];
      s.rest |= v == 0.0f;
      // Full means exactly 1 or -1; anything nearer to zero, but not zero, counts as part way.
      s.full |= std::abs(v) == 1.0f;
      s.partial |= v != 0.0f && std::abs(v) < 1.0f;
      s.negative |= v < 0.0f;
      // Two stretches in a row with the same value count once, so the total can be lower than the
      // number of stretches. Hence a floor of 40 below, not 60.
      if (v != s.last) ++s.changes;
      s.last = v;
    }
  }
  for (const char* a : axes) {
    SCOPED_TRACE(a);
    const Seen& s = seen[a];
    EXPECT_TRUE(s.rest && s.full && s.partial);
    // Equality checks both directions: the brake must never go negative, and every other axis must
    // have done so at least once.
    EXPECT_EQ(s.negative, std::string(a) != "Brake") << "the brake pedal only goes down";
    // Stretches of 0.2 to 5 s: in 300 s at least 60 values and at most 1,500.
    EXPECT_GE(s.changes, 40);
    EXPECT_LE(s.changes, 1500);
  }
}

TEST_F(RandomPlayerTest, TriesTheSpeedKeysAndComesBackToNormalSpeed) {
  gw::PhysicsWorld physics(engine);
  store_progress(1, 1);
  ASSERT_NO_FATAL_FAILURE(load("career"));
  RandomPlayer player(engine, 5);
  player.keep_level(1);  // the speed keys work in the game scene
  std::map<float, int> frames_at;
  for (int f = 0; f < 10 * 60 * 60; ++f) {
    engine.frame(gw::test::kFrame);
    // The key is the exact float, so a scale counts below only if it equals the literal there; one
    // never seen reads as 0 frames and fails.
    ++frames_at[engine.time().time_scale()];
  }
  for (float s : {0.0f, 0.05f, 0.3f, 1.0f}) EXPECT_GT(frames_at[s], 0) << "time scale " << s;
  EXPECT_GT(frames_at[1.0f], 10 * 60 * 60 / 2) << "most of the game at normal speed";
}

TEST_F(RandomPlayerTest, OneSeedIsOneGameAndAnotherSeedAnother) {
  // Against a scene with buttons that stay put, so the same choices see the same screen.
  const std::string ui = gw::test::scene(json::array({canvas("C", json::array({
                                                                      button("A", at(100, 100, 100, 100), "pick(1)"),
                                                                      button("B", at(300, 100, 100, 100), "pick(2)"),
                                                                      button("C", at(500, 100, 100, 100), "pick(3)"),
                                                                  }))}));
  // Each run clears the input, reloads the scene and builds a new player, so nothing pressed in
  // one game carries over into the next.
  auto play = [&](std::uint64_t seed) {
    engine.input().reset();
    EXPECT_TRUE(engine.load_scene_json(ui));
    RandomPlayer player(engine, seed);
    std::vector<std::string> actions;
    for (int f = 0; f < 3 * 60 * 60; ++f) {
      engine.frame(gw::test::kFrame);
      // The frame number is part of the entry, so the same choice made one frame later counts as a
      // different game.
      for (const auto& a : player.actions()) actions.push_back(std::to_string(f) + " " + a);
    }
    return std::make_pair(actions, engine.find_component<gw::test::TapLog>()->calls);
  };
  // The three games run in this order on one engine, so the second 42 has to repeat the first
  // although the engine has already played a whole game.
  const auto first = play(42), again = play(42), other = play(43);
  EXPECT_GT(first.first.size(), 100u);
  EXPECT_FALSE(first.second.empty());
  EXPECT_EQ(first, again);
  EXPECT_NE(first.first, other.first);
}

}  // namespace
