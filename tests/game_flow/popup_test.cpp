// The instruction pop-up, the fader and the typewriter text.
#include "game_flow/auto_type.hpp"
#include "game_flow/fader.hpp"
#include "game_flow/run_time_inst.hpp"
#include "game_test_support.hpp"
#include "platform/anim/animator.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace {

// A small scene made just for these tests: a pop-up, a fader and a typewriter that share the
// engine's clock but not each other's objects.
class Popup : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
      {"name": "Popup", "components": [{"type": "RunTimeInst"}, {"type": "Image", "enabled": false}],
       "children": [{"name": "Text", "active": false, "components": [{"type": "Text"}]}]},
      {"name": "Fader", "components": [{"type": "Fader"}, {"type": "Animator"}]},
      {"name": "Typer", "components": [{"type": "AutoType", "letterPause": 0.1}, {"type": "Text", "text": "old"}]}]})"));
    popup = engine.find("Popup")->get_component<RunTimeInst>();
  }
  // The pop-up is the Image on the object itself plus its Text child; both have to be on. They
  // start off in the scene above, so a pop-up shows only after a call.
  bool shown() const {
    return popup->object().get_component<gw::Image>()->enabled() && popup->object().child(0)->active_self();
  }
  std::string text() const { return popup->object().child(0)->get_component<gw::Text>()->text; }
  // Runs to the real time `t` (seconds since the scene loaded).
  void to(double t) { gw::test::run_for(engine, t - engine.time().real_time()); }
  // Points into the loaded scene, which owns the component; set anew by each SetUp.
  RunTimeInst* popup = nullptr;
};

}  // namespace

TEST_F(Popup, ALaterShorterMessageIsHiddenByItsOwnCallAndTheFirstCloseDoesNothing) {
  popup->ShowInst("first", 8);
  EXPECT_TRUE(shown());
  EXPECT_EQ(text(), "first");
  to(2.0);
  popup->ShowInst("second", 4);
  EXPECT_EQ(text(), "second");
  to(5.95);
  EXPECT_TRUE(shown());
  to(6.05);
  EXPECT_FALSE(shown());
  to(9.0);
  EXPECT_FALSE(shown());
  EXPECT_EQ(trace.of("popup_hidden").size(), 1u) << "the first call's close found its text replaced";
  ASSERT_EQ(trace.of("popup").size(), 2u);
  EXPECT_EQ(trace.of("popup")[1]["text"], "second");
  EXPECT_EQ(trace.of("popup")[1]["seconds"], 4);
}

// The reverse order: the first close comes due at 4 s, while the second message stays until 2 + 10
// = 12 s.
TEST_F(Popup, ALongerSecondMessageKeepsItsOwnTimeThroughTheFirstClose) {
  popup->ShowInst("first", 4);
  to(2.0);
  popup->ShowInst("second", 10);
  to(4.05);
  EXPECT_TRUE(shown()) << "the first call's close was meant for the first text";
  EXPECT_EQ(text(), "second");
  to(11.95);
  EXPECT_TRUE(shown());
  to(12.05);
  EXPECT_FALSE(shown());
  EXPECT_EQ(trace.of("popup_hidden").size(), 1u);
}

// Comparing texts can't tell these two calls apart. The close due at 4 s must still be passed
// over, and the one due at 3 + 4 = 7 s must hide the pop-up.
TEST_F(Popup, TheSameTextShownAgainIsClosedByTheLatestCall) {
  popup->ShowInst("park", 4);
  to(3.0);
  popup->ShowInst("park", 4);
  to(4.05);
  EXPECT_TRUE(shown());
  to(7.05);
  EXPECT_FALSE(shown());
}

// Both countdowns start at 0 and game time stops before a frame has run. The pop-up closes at 5 s
// regardless; the fade still has its full 4 s left when play resumes at 10 s, so it ends at 14 s.
TEST_F(Popup, ClosesOnRealTimeWhilePausedButAFadeWaitsForPlay) {
  auto* fader = engine.find("Fader")->get_component<Fader>();
  auto* anim = engine.find("Fader")->get_component<gw::Animator>();
  fader->FadeMe(4);
  EXPECT_TRUE(anim->get_bool("FadeIN"));
  EXPECT_FALSE(anim->get_bool("FadeOut"));
  popup->ShowInst("paused", 5);
  engine.time().set_time_scale(0);
  to(5.1);
  EXPECT_FALSE(shown()) << "the pop-up counts real time";
  to(10.0);
  EXPECT_TRUE(anim->get_bool("FadeIN")) << "the fade counts game time";
  engine.time().set_time_scale(1);
  to(13.9);
  EXPECT_TRUE(anim->get_bool("FadeIN"));
  to(14.1);
  EXPECT_FALSE(anim->get_bool("FadeIN"));
  EXPECT_TRUE(anim->get_bool("FadeOut"));
}

TEST_F(Popup, TypingALetterAtATime) {
  auto* typer = engine.find("Typer")->get_component<AutoType>();
  auto* txt = engine.find("Typer")->get_component<gw::Text>();
  typer->typeText(txt, "");
  EXPECT_EQ(txt->text, "");
  EXPECT_EQ(engine.sequencer().running(*typer), 0u) << "an empty message ends at once";

  typer->typeText(txt, "dig");
  // The first letter is set within the call, replacing the old text before a frame has run.
  EXPECT_EQ(txt->text, "d");
  // Each letter: one frame, then 0.1 s of game time.
  gw::test::run_for(engine, 0.13);
  // After 0.13 s one pause of 0.1 s has passed and a second has not, so exactly one more letter is
  // there.
  EXPECT_EQ(txt->text, "di");
  gw::test::run_for(engine, 0.5);
  EXPECT_EQ(txt->text, "dig");
  EXPECT_EQ(engine.sequencer().running(*typer), 0u);
}
