// Timed sequences, delayed calls and the clocks.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "test_support.hpp"

namespace {

// Drives the engine in fixed frames and checks when coroutine sequences and calls made by name
// run, stop or are refused. The fixture loads a scene with one object; a test starts work on its
// component, advances the engine, then looks at what was left behind. Sequences leave marks
// stamped with game time, and delayed calls leave a count. Work starts on the component but is
// counted in the engine's sequencer and invoker, which is where the tests look for leftovers.
struct Timed : gw::Component {
  std::vector<std::pair<std::string, double>> marks;  // what happened at which game time
  int pings = 0;
  void mark(const std::string& what) { marks.emplace_back(what, time().game_time()); }
  gw::Sequence game_wait(double s) {
    co_await gw::wait_seconds(s);
    mark("game");
  }
  gw::Sequence real_wait(double s) {
    co_await gw::wait_real_seconds(s);
    mark("real");
  }
  // The coroutine keeps only the pointer, so the flag must outlive the sequence.
  gw::Sequence until(bool* flag) {
    co_await gw::wait_until([flag] { return *flag; });
    mark("until");
  }
  gw::Sequence turn_self_off() {
    mark("before");
    object().set_active(false);
    // Turning the object off cannot cut a running coroutine short; it runs on to this suspension
    // point and is dropped here.
    co_await gw::next_frame();
    mark("after");  // never: the object went off
  }
  void Ping() { ++pings; }
};

struct Fixture : ::testing::Test {
  gw::Engine e;
  Timed* t = nullptr;
  void SetUp() override {
    // If the load fails, this ends SetUp and gtest skips the test body, so t is not used while
    // still null.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "T", "components": [{"type": "Timed"}]}]})"));
    t = e.find("T")->get_component<Timed>();
  }
  bool has(const std::string& m) const {
    return std::any_of(t->marks.begin(), t->marks.end(), [&](auto& p) { return p.first == m; });
  }
};

}  // namespace

// Ties the two strings used here to code: the type name in the scene JSON and the method name
// given to invoke.
GW_COMPONENT(Timed, [](gw::TypeBuilder<Timed>& t) { t.method("Ping", &Timed::Ping); });

using Sequences = Fixture;

TEST_F(Sequences, GameWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
  t->start_sequence(t->game_wait(1.0));
  t->start_sequence(t->real_wait(1.0));
  // Set after both waits have begun, so a wait already under way must follow the clock too.
  e.time().set_time_scale(0);
  gw::test::run_for(e, 3.0);
  EXPECT_TRUE(has("real"));
  EXPECT_FALSE(has("game"));
  EXPECT_DOUBLE_EQ(e.time().game_time(), 0.0);
  EXPECT_NEAR(e.time().real_time(), 3.0, 1e-9);
  EXPECT_EQ(e.time().physics_steps_done(), 0) << "no physics step runs at time scale 0";

  e.time().set_time_scale(1);
  // Game time only reaches 0.5 of the 1.0 needed; the 3 paused seconds must not count towards the
  // wait.
  gw::test::run_for(e, 0.5);
  EXPECT_FALSE(has("game"));
  gw::test::run_for(e, 0.5);
  EXPECT_TRUE(has("game"));
}

TEST_F(Sequences, GameTimeScalesAndPhysicsRunsFiftyStepsPerGameSecond) {
  e.time().set_time_scale(0.5f);
  gw::test::run_for(e, 2.0);
  EXPECT_NEAR(e.time().game_time(), 1.0, 1e-9);
  // 2 s at half speed is 1 game second, hence 50 steps. The count is cumulative: 1 s at double
  // speed adds 100, giving 150 below.
  EXPECT_EQ(e.time().physics_steps_done(), 50);
  e.time().set_time_scale(2.0f);
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(e.time().physics_steps_done(), 150);
}

TEST_F(Sequences, AWaitEndsOnTheFirstFrameAtOrAfterItsTime) {
  t->start_sequence(t->game_wait(2.0));
  gw::test::run_for(e, 3.0);
  ASSERT_TRUE(has("game"));
  // Adding 1/60 many times leaves a rounding error. Waking one frame late would read about 2.017,
  // far outside this tolerance.
  EXPECT_NEAR(t->marks.back().second, 2.0, 1e-6) << "120 frames of 1/60 s are 2 s, not 121";
}

TEST_F(Sequences, WaitUntilAConditionHolds) {
  bool ready = false;
  t->start_sequence(t->until(&ready));
  gw::test::run_for(e, 0.5);
  EXPECT_FALSE(has("until"));
  ready = true;
  e.frame(gw::test::kFrame);
  EXPECT_TRUE(has("until"));
}

TEST_F(Sequences, EndWhenTheirObjectIsTurnedOffOrDestroyed) {
  struct Case {
    const char* what;
    std::function<void(gw::Engine&, gw::SceneObject&)> act;
  };
  const std::vector<Case> cases = {
      {"turned off", [](gw::Engine&, gw::SceneObject& o) { o.set_active(false); }},
      {"parent turned off",
       [](gw::Engine& engine, gw::SceneObject& o) {
         gw::SceneObject& p = engine.create_object("Parent");
         o.set_parent(&p);
         p.set_active(false);
       }},
      {"destroyed", [](gw::Engine& engine, gw::SceneObject& o) { engine.destroy(o); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils the object, so every round loads the scene again and looks up its own
    // pointers instead of using t.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "T", "components": [{"type": "Timed"}]}]})"));
    gw::SceneObject& o = *e.find("T");
    Timed* timed = o.get_component<Timed>();
    timed->start_sequence(timed->game_wait(0.5));
    EXPECT_EQ(e.sequencer().running(*timed), 1u);
    // The destroyed case leaves o dangling, so this weak pointer decides whether o may be touched
    // again.
    const std::weak_ptr<gw::SceneObject> alive = o.weak_from_this();
    c.act(e, o);
    e.frame(gw::test::kFrame);
    EXPECT_EQ(e.sequencer().running(), 0u);
    if (!alive.expired()) {
      // Under its inactive parent the object would stay inactive in the hierarchy even when
      // switched on itself.
      o.set_parent(nullptr);
      o.set_active(true);
      // Twice the 0.5 s wait, so a sequence that had come back would have left its mark.
      gw::test::run_for(e, 1.0);
      EXPECT_TRUE(timed->marks.empty()) << "a sequence that ended does not come back";
    }
  }
}

TEST_F(Sequences, AConditionOwningSomethingIsKeptOnceAndReleasedOnce) {
  auto ticket = std::make_shared<int>(0);
  struct Holder {
    // The ticket is taken by value, so the coroutine frame owns a share of it; the condition's
    // capture holds another.
    static gw::Sequence wait_for(std::shared_ptr<int> t, bool* seen) {
      auto ready = [t] { return *t > 0; };  // named: see wait_until
      co_await gw::wait_until(ready);
      *seen = true;
    }
  };
  bool seen = false;
  t->start_sequence(Holder::wait_for(ticket, &seen));
  gw::test::run_for(e, 0.1);
  EXPECT_FALSE(seen);
  *ticket = 1;
  e.frame(gw::test::kFrame);
  EXPECT_TRUE(seen);
  // Only the test's own pointer may remain. A higher count means a leaked copy, a lower one a
  // double release.
  EXPECT_EQ(ticket.use_count(), 1) << "the sequence and its condition let go of what they held";
}

TEST_F(Sequences, ASequenceThatTurnsItsOwnObjectOffEndsAtItsNextWait) {
  t->start_sequence(t->turn_self_off());
  gw::test::run_for(e, 0.2);
  EXPECT_TRUE(has("before"));
  EXPECT_FALSE(has("after"));
  EXPECT_EQ(e.sequencer().running(), 0u);
}

TEST_F(Sequences, ASequenceCannotStartOnAnInactiveObject) {
  t->object().set_active(false);
  t->start_sequence(t->real_wait(0.1));
  EXPECT_EQ(e.sequencer().running(), 0u);
}

using DelayedCalls = Fixture;

TEST_F(DelayedCalls, OnceRepeatingAndCancel) {
  t->invoke("Ping", 1.0f);
  gw::test::run_for(e, 0.9);
  EXPECT_EQ(t->pings, 0);
  gw::test::run_for(e, 0.2);
  EXPECT_EQ(t->pings, 1);
  gw::test::run_for(e, 2.0);
  EXPECT_EQ(t->pings, 1) << "a single call runs once";

  t->invoke_repeating("Ping", 0.5f, 1.0f);  // at +0.5, +1.5, +2.5 ...
  gw::test::run_for(e, 2.6);
  // One earlier call plus those at 0.5, 1.5 and 2.5 within 2.6 s; the next would be at 3.5.
  EXPECT_EQ(t->pings, 4);
  EXPECT_TRUE(t->is_invoking("Ping"));
  t->cancel_invoke("Ping");
  EXPECT_FALSE(t->is_invoking("Ping"));
  // Long enough for three more calls had the cancel not worked.
  gw::test::run_for(e, 3.0);
  EXPECT_EQ(t->pings, 4);
}

TEST_F(DelayedCalls, KeepRunningWhileInactiveAndEndWithTheComponent) {
  t->invoke_repeating("Ping", 0.0f, 0.5f);
  t->object().set_active(false);
  gw::test::run_for(e, 1.1);
  // Calls at 0, 0.5 and 1.0 fall within 1.1 s, although the object is off.
  EXPECT_EQ(t->pings, 3);
  e.destroy(t->object());
  gw::test::run_for(e, 1.0);
  EXPECT_EQ(e.invoker().size(), 0u);
}

TEST_F(DelayedCalls, AnUnknownOperationIsALogLineNotACrash) {
  t->invoke("NoSuchThing", 0.0f);
  gw::test::run_for(e, 0.1);
  EXPECT_EQ(t->pings, 0);
}
