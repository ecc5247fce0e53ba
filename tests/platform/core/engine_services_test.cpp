// Each component reaches the engine whose scene holds it, and that engine's services; engines
// made side by side never see each other's, and one dying leaves the others whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "test_support.hpp"

namespace {

struct Counter {
  int asked = 0;
};

// Reads its context every frame and keeps doing timed work through it.
struct Probe : gw::Component {
  gw::Engine* seen_engine = nullptr;
  Counter* seen_counter = nullptr;
  float seen_axis = 0.0f;
  int pings = 0;
  std::vector<double> waits_done;  // game time at which each wait ended
  void on_start() override {
    invoke_repeating("Ping", 0.1f, 0.1f);
    start_sequence(waits());
  }
  void on_frame() override {
    seen_engine = &engine();
    seen_counter = service<Counter>();
    seen_axis = input().axis("Lift");
  }
  void Ping() { ++pings; }
  gw::Sequence waits() {
    for (;;) {
      co_await gw::wait_seconds(0.5);
      waits_done.push_back(time().game_time());
    }
  }
};

Probe& place_probe(gw::Engine& e) {
  EXPECT_TRUE(e.load_scene_json(R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}]})"));
  Probe* p = e.find_component<Probe>();
  EXPECT_NE(p, nullptr);
  return *p;
}

}  // namespace

GW_COMPONENT(Probe, [](gw::TypeBuilder<Probe>& t) { t.method("Ping", &Probe::Ping); });

TEST(EngineServices, EachComponentSeesItsOwnEngineInputAndServices) {
  gw::Engine a;
  gw::Engine b;
  Counter counter_a, counter_b;
  a.provide(counter_a);
  b.provide(counter_b);
  Probe& pa = place_probe(a);
  Probe& pb = place_probe(b);
  a.input().set_axis("test", "Lift", 1.0f);
  b.input().set_axis("test", "Lift", -0.5f);
  a.frame(gw::test::kFrame);
  b.frame(gw::test::kFrame);
  EXPECT_EQ(pa.seen_engine, &a);
  EXPECT_EQ(pb.seen_engine, &b);
  EXPECT_EQ(pa.seen_counter, &counter_a);
  EXPECT_EQ(pb.seen_counter, &counter_b);
  EXPECT_EQ(pa.seen_axis, 1.0f);
  EXPECT_EQ(pb.seen_axis, -0.5f);
  // Made objects go to the engine asked, whichever is newest.
  gw::SceneObject& made = a.create_object("Made");
  EXPECT_EQ(&made.engine(), &a);
  EXPECT_EQ(a.find("Made"), &made);
  EXPECT_EQ(b.find("Made"), nullptr);
}

TEST(EngineServices, AWithdrawnServiceGoesOnlyIfItIsStillTheOneRegistered) {
  gw::Engine e;
  Counter first, second;
  EXPECT_EQ(e.service<Counter>(), nullptr);
  e.provide(first);
  e.provide(second);  // replaces
  e.withdraw(first);  // the old one leaving changes nothing
  EXPECT_EQ(e.service<Counter>(), &second);
  e.withdraw(second);
  EXPECT_EQ(e.service<Counter>(), nullptr);
}

TEST(EngineServices, ANewerEngineDyingLeavesTheOlderOneRunningOnItsOwnClock) {
  gw::Engine older;
  Probe& p = place_probe(older);
  gw::test::run_for(older, 0.25);  // the waits begin on the older engine's clock
  {
    gw::Engine newer;
    newer.time().set_time_scale(0);  // a clock that stands still: the probe must not follow it
    EXPECT_EQ(&gw::Engine::current(), &newer);
    gw::test::run_for(newer, 1.0);
    gw::test::run_for(older, 0.5);
  }
  ASSERT_TRUE(gw::Engine::exists());
  EXPECT_EQ(&gw::Engine::current(), &older);
  const int pings = p.pings;
  gw::test::run_for(older, 1.0);
  EXPECT_GT(p.pings, pings) << "delayed calls go on";
  ASSERT_GE(p.waits_done.size(), 3u);
  for (std::size_t i = 0; i < p.waits_done.size(); ++i)
    EXPECT_NEAR(p.waits_done[i], 0.5 * static_cast<double>(i + 1), 0.05) << "wait " << i;
}

TEST(EngineServices, AComponentOutOfEverySceneSchedulesNothing) {
  gw::Engine e;
  Probe& p = place_probe(e);
  e.frame(gw::test::kFrame);
  std::shared_ptr<gw::Component> keep = p.shared_from_this();
  e.destroy(p.object());
  e.frame(gw::test::kFrame);
  ASSERT_TRUE(p.destroyed()) << "its object went, and it with it";
  p.invoke("Ping", 0.0f);
  p.start_sequence(p.waits());
  EXPECT_FALSE(p.is_invoking());
  e.frame(gw::test::kFrame);
  EXPECT_EQ(p.pings, 0);
}
