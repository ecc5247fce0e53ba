// Keyframed clips, the clip player's once and loop in game time, and the Animator's rules that
// choose clips from bools and triggers.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation_clip.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/clip_player.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "test_support.hpp"

namespace {

// A figure whose arm swings on "Swing" (1 s) and whose body rises on "Rise" (0.5 s); "Rest"
// puts both back.
const char* kFigure = R"({"objects": [{"name": "Figure", "components": [
    {"type": "ClipPlayer", "clip": "Swing", "wrap": "once"},
    {"type": "AnimationClip", "name": "Swing", "times": [0, 0.5, 1], "targets": ["Arm", "Arm"],
     "channels": ["rotation", "position"], "values": [[-30, 0, 0], [30, 0, 0], [-30, 0, 0], [0, 1, 0], [0, 2, 0], [0, 1, 0]]},
    {"type": "AnimationClip", "name": "Rise", "times": [0, 0.5], "targets": ["Body"], "channels": ["scale"],
     "values": [[1, 1, 1], [1, 3, 1]]},
    {"type": "AnimationClip", "name": "Rest", "times": [0, 0.25], "targets": ["Arm", "Body"], "channels": ["rotation", "scale"],
     "values": [[0, 0, 0], [0, 0, 0], [1, 1, 1], [1, 1, 1]]}%s],
  "children": [{"name": "Arm"}, {"name": "Body"}]}]})";

// Each test gets its own engine holding the Figure scene. arm() and body() look their objects up
// by path on each call, so they stay right after a reload, while player is a plain pointer that
// only load() refreshes.
class Clips : public ::testing::Test {
protected:
  // The extra text is pasted right after the last clip inside the JSON component array, so it has
  // to begin with a comma. The zero-length frame runs the scene once without moving any clip
  // forward; start = false leaves that frame out. A failed ASSERT returns from load() only, which
  // is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void load(const std::string& extra_components = "", bool start = true) {
    std::string text(kFigure);
    text.replace(text.find("%s"), 2, extra_components);
    ASSERT_TRUE(engine.load_scene_json(text));
    if (start) engine.frame(0.0);
    player = engine.find_path("/Figure")->get_component<gw::ClipPlayer>();
  }
  gw::Transform& arm() { return engine.find_path("/Figure/Arm")->transform(); }
  gw::Transform& body() { return engine.find_path("/Figure/Body")->transform(); }
  // Frames of 0.05 s: exact in binary steps of the clip.
  void run(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest whole frame. In doubles 0.6 / 0.05 comes
    // out just under 12, and the cast alone would run 11 frames.
    for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i) engine.frame(0.05);
  }

  gw::Engine engine;
  gw::ClipPlayer* player = nullptr;
};

}  // namespace

TEST_F(Clips, KeysAreInterpolatedOnTheNumbersAsWrittenAndHeldAtTheEnds) {
  ASSERT_NO_FATAL_FAILURE(load());
  const gw::AnimationClip* swing = player->find_clip("Swing");
  ASSERT_NE(swing, nullptr);
  // Swing's values are stored track by track: three arm rotations for its three times, then three
  // arm positions. At 0.25 s the arm is midway between the first two keys, so -30 and 30 give 0
  // degrees, and heights 1 and 2 give 1.5. A key of -30 reads back as 330. The times -1 and 7 lie
  // outside the keys and must give the end poses.
  struct Case {
    float at;
    float angle;  // local X, read back in 0..360
    float height;
  };
  // -30 to 30 passes through 0 (not the long way round through 180).
  for (const Case c : {Case{-1, 330, 1}, Case{0, 330, 1}, Case{0.25f, 0, 1.5f}, Case{0.5f, 30, 2}, Case{0.75f, 0, 1.5f},
                       Case{1, 330, 1}, Case{7, 330, 1}}) {
    SCOPED_TRACE(c.at);
    // sample() poses the targets directly, with no player and no frame involved.
    swing->sample(c.at);
    EXPECT_NEAR(arm().local_euler().x, c.angle, 1e-3f);
    EXPECT_NEAR(arm().local_position().y, c.height, 1e-5f);
  }
}

TEST_F(Clips, OncePlaysToTheLastKeyAndHoldsItLoopStartsOver) {
  ASSERT_NO_FATAL_FAILURE(load());
  player->play();
  EXPECT_TRUE(player->is_playing());
  // No frame has run since play(), so play() itself has to put the arm on the first key.
  EXPECT_NEAR(arm().local_euler().x, 330.0f, 1e-3f) << "the first key shows at once";
  run(0.5);
  EXPECT_NEAR(arm().local_euler().x, 30.0f, 1e-3f);
  // Together with the 0.5 s before, this makes 1.25 s, past Swing's 1 s length.
  run(0.75);
  EXPECT_FALSE(player->is_playing()) << "once: stopped after its length";
  EXPECT_NEAR(arm().local_position().y, 1.0f, 1e-5f) << "on its last key";
  run(1.0);
  EXPECT_NEAR(arm().local_position().y, 1.0f, 1e-5f) << "and held there";

  player->set_clip("Rise");
  player->set_wrap(gw::ClipPlayer::Wrap::Loop);
  player->play();
  run(0.5 + 0.25);  // a 0.5 s clip, 0.75 s in: a quarter of the way into its second round
  EXPECT_TRUE(player->is_playing());
  // Rise scales Y from 1 to 3 over 0.5 s, so 0.25 s into a round it stands at 2. time() counts
  // within the current round, not the 0.75 s since play().
  EXPECT_NEAR(body().local_scale().y, 2.0f, 1e-4f);
  EXPECT_NEAR(player->time(), 0.25f, 1e-5f);
}

TEST_F(Clips, PlayLeavesAPlayingClipAloneAndStartsAFinishedOrNewOneFromItsBeginning) {
  ASSERT_NO_FATAL_FAILURE(load());
  player->play();
  run(0.25);
  player->play();  // as a script calling it every step would
  run(0.25);
  // Two runs of 0.25 s add up to 0.5 s. Had the second play() restarted the clip, this would read
  // 0.25.
  EXPECT_NEAR(player->time(), 0.5f, 1e-5f) << "not sent back to the start";
  player->play_from_start();
  EXPECT_NEAR(player->time(), 0.0f, 1e-6f);
  // Longer than the 1 s clip, so it ends by itself and the next play() meets a finished clip
  // rather than a running one.
  run(1.5);
  ASSERT_FALSE(player->is_playing());
  player->play();
  EXPECT_TRUE(player->is_playing()) << "a finished clip plays again";
  run(0.25);
  // Swing is still running here, 0.25 s in. play() must notice that the chosen clip is no longer
  // the one playing, and not treat the call as a repeat to be ignored.
  player->set_clip("Rest");
  player->play();
  EXPECT_EQ(player->playing_clip(), "Rest");
  EXPECT_NEAR(player->time(), 0.0f, 1e-6f) << "another clip starts from its beginning";
}

TEST_F(Clips, ClipsRunOnGameTime) {
  ASSERT_NO_FATAL_FAILURE(load());
  player->play();
  run(0.25);
  engine.time().set_time_scale(0.0f);
  run(1.0);
  EXPECT_NEAR(player->time(), 0.25f, 1e-5f) << "paused: the pose holds";
  engine.time().set_time_scale(2.0f);
  run(0.1);
  // 0.1 s of frames at double speed adds 0.2 s to the 0.25 s held through the pause.
  EXPECT_NEAR(player->time(), 0.45f, 1e-5f) << "twice as fast";
}

TEST_F(Clips, BadClipsAreFoundByTheCheckerAndPoseNothing) {
  struct Case {
    const char* what;
    const char* clip;
  };
  // Each clip breaks one rule: two times for one target need two values, times must not go back,
  // and the channel must be a known one. Their keys turn the arm by 9 degrees, so an arm still at
  // 0 shows that nothing was applied.
  const Case cases[] = {
      {"too few values",
       R"({"type": "AnimationClip", "name": "Bad", "times": [0, 1], "targets": ["Arm"], "channels": ["rotation"], "values": [[9, 0, 0]]})"},
      {"times going back",
       R"({"type": "AnimationClip", "name": "Bad", "times": [0, 1, 0.5], "targets": ["Arm"], "channels": ["rotation"], "values": [[9, 0, 0], [9, 0, 0], [9, 0, 0]]})"},
      {"an unknown channel",
       R"({"type": "AnimationClip", "name": "Bad", "times": [0], "targets": ["Arm"], "channels": ["colour"], "values": [[9, 0, 0]]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(std::string(", ") + c.clip));
    const auto problems = gw::check_scene(engine);
    // Exactly one problem is expected, so the three good clips in the same scene must raise none.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("clip \"Bad\" is malformed"), std::string::npos) << problems[0];
    player->find_clip("Bad")->sample(0.0f);
    EXPECT_EQ(arm().local_euler().x, 0.0f);
  }
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_TRUE(gw::check_scene(engine).empty());
  // The capture begins after the scene is loaded, and the whole list of lines is compared below,
  // so the two failed play() calls must log one line between them and nothing else.
  gw::log::Capture log;
  player->set_clip("Dance");
  player->play();
  player->play();
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"/Figure: ClipPlayer: no clip \"Dance\" to play"}) << "said once";
}

// ---- Animator rules ----

TEST_F(Clips, ABoolRuleStartsItsClipWhenItComesToHoldAndTheDefaultLoopsOtherwise) {
  ASSERT_NO_FATAL_FAILURE(load(
      R"(, {"type": "Animator", "default_clip": "Rest", "rules": ["bool up -> Rise once", "bool swing -> Swing"]})"));
  auto* anim = engine.find_path("/Figure")->get_component<gw::Animator>();
  run(0.05);
  EXPECT_EQ(player->playing_clip(), "Rest");
  EXPECT_EQ(player->wrap_mode(), gw::ClipPlayer::Wrap::Loop);

  anim->set_bool("swing", true);
  run(0.05);
  EXPECT_EQ(player->playing_clip(), "Swing");
  EXPECT_EQ(player->wrap_mode(), gw::ClipPlayer::Wrap::Loop) << "bool rules loop unless told";
  run(1.5);
  EXPECT_EQ(player->playing_clip(), "Swing");

  anim->set_bool("up", true);  // the first rule that holds wins
  // Twice Rise's 0.5 s length. The rule still holds after the clip has ended but does not start it
  // again, because a rule acts when it comes to hold and not on every frame.
  run(1.0);
  EXPECT_FALSE(player->is_playing()) << "once: played out";
  EXPECT_NEAR(body().local_scale().y, 3.0f, 1e-5f) << "and held on its last key while the bool stays";

  anim->set_bool("up", false);
  // With both bools off no rule holds, which brings the default clip back.
  anim->set_bool("swing", false);
  run(0.05);
  EXPECT_EQ(player->playing_clip(), "Rest");
}

TEST_F(Clips, ATriggerPlaysItsClipOnceThenTheRulesDecideAgain) {
  ASSERT_NO_FATAL_FAILURE(load(R"(, {"type": "Animator", "rules": ["trigger Hit -> Swing", "bool up -> Rise loop"]})"));
  auto* anim = engine.find_path("/Figure")->get_component<gw::Animator>();
  // This bool stays true to the end of the test, so whenever no trigger's clip is running the Rise
  // rule is the one that holds.
  anim->set_bool("up", true);
  run(0.1);
  ASSERT_EQ(player->playing_clip(), "Rise");

  anim->set_trigger("Hit");
  run(0.05);
  EXPECT_EQ(player->playing_clip(), "Swing");
  // A pending trigger would give true here; false shows that the Animator already took it when it
  // started Swing.
  EXPECT_FALSE(anim->consume_trigger("Hit")) << "used up";
  run(0.5);
  anim->set_trigger("Hit");  // struck again mid-blow: the blow starts over
  run(0.05);
  // Only one frame has passed since the second hit. Without a restart the time would be past half
  // a second.
  EXPECT_LE(player->time(), 0.05f + 1e-5f);
  run(0.5);
  EXPECT_EQ(player->playing_clip(), "Swing") << "a trigger's clip plays out before the bools are looked at";
  // The restarted Swing was a little over half way through its 1 s; another 0.6 s carries it past
  // the end. The bool has not changed meanwhile, so the end of a trigger's clip must itself make
  // the rules be looked at again.
  run(0.6);
  EXPECT_EQ(player->playing_clip(), "Rise") << "then the bool rule that holds starts again";

  anim->set_trigger("Unruled");
  run(0.1);
  EXPECT_TRUE(anim->consume_trigger("Unruled")) << "a trigger with no rule is left for the scripts";
}

TEST_F(Clips, RulesActOnChangesSoAScriptsOwnChoiceStands) {
  ASSERT_NO_FATAL_FAILURE(load(R"(, {"type": "Animator", "default_clip": "Rest", "rules": ["bool swing -> Swing"]})"));
  run(0.05);
  player->set_clip("Rise");  // a script drives the same player
  player->play();
  // No bool changes during these five frames, so the Animator must not pull the player back to its
  // default clip.
  run(0.25);
  EXPECT_EQ(player->playing_clip(), "Rise");
  engine.find_path("/Figure")->get_component<gw::Animator>()->set_bool("swing", true);
  run(0.05);
  EXPECT_EQ(player->playing_clip(), "Swing");
}

TEST_F(Clips, TheCheckerReadsTheRules) {
  ASSERT_NO_FATAL_FAILURE(load(
      R"(, {"type": "Animator", "default_clip": "Sleep", "rules": ["bool up -> Rise", "when up play Rise", "trigger Hit -> Jump"]})",
      false));
  const auto problems = gw::check_scene(engine);
  // The lists are compared whole, so order counts: rule problems come in the order of the rules,
  // then the default clip's. The first rule is good and adds nothing.
  const std::vector<std::string> want = {
      "/Figure: Animator: rule \"when up play Rise\" does not read \"bool|trigger NAME -> CLIP [once|loop]\"",
      "/Figure: Animator: rule \"trigger Hit -> Jump\" names no clip on this object",
      "/Figure: Animator: there is no clip \"Sleep\" on this object"};
  EXPECT_EQ(problems, want);

  // This scene has no Figure, so it is loaded directly and not through load(). player is not
  // refreshed and must not be used from here on.
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "Fader", "components": [{"type": "Animator"}]},
      {"name": "Lonely", "components": [{"type": "Animator", "rules": ["bool a -> B"]}]}]})"));
  EXPECT_EQ(gw::check_scene(engine),
            std::vector<std::string>{"/Lonely: Animator: its rules need a ClipPlayer on the same object"})
      << "an Animator without rules needs no player";
}
