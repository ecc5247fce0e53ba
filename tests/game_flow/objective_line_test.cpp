// The objective line in the real game scenes of both titles: what it says at each step of a
// level, that its target leads a player through the whole level, that the trace hears of every
// change (and only of changes) with the finished count last, and that it carries the pipeline's
// instructions after their pop-ups have closed.
#include <string>
#include <vector>

#include "game_flow/objective_line.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "tasks/earthworks/fracture_chunk.hpp"
#include "tasks/pipeline/pipeline_task_fixture.hpp"

namespace {

std::string root(int level) { return "/Levels/Level " + std::to_string(level); }

class Objectives : public gw::test::PipelineTask {
protected:
  ObjectiveLine& line() {
    auto* l = engine.find_component<ObjectiveLine>();
    if (!l) throw std::runtime_error("no objective line in the scene");
    return *l;
  }
  std::string shown_text() { return obj("/Canvas/pnGamePlay/Objective/Line").get_component<gw::Text>()->text; }
  std::string arrow_text() { return obj("/Canvas/pnGamePlay/Objective/Arrow").get_component<gw::Text>()->text; }

  // Plays the level the way the line tells a player to: the tool onto the line's target (a
  // rock: its first chunk), then time for the task's tweens, until the level completes.
  void follow(const std::string& tool, int most_steps) {
    for (int step = 0; step < most_steps && !completed(); ++step) {
      const Objective& now = line().current();
      if (now.of >= 0 && now.done == now.of) break;  // all done: the level completes on its own
      const gw::SceneObject* target = line().current().target;
      ASSERT_NE(target, nullptr) << "step " << step << ": no target for \"" << line().current().text << "\"";
      gw::SceneObject* t = const_cast<gw::SceneObject*>(target);
      if (t->child_count() > 0 && t->child(0)->get_component<FractureChunk>()) t = t->child(0);
      touch(obj(tool), *t);
      run(2.3);
    }
    run(3.5);  // the finishing wait
  }

  // The objective events from the trace's event `from` up to the level's completion.
  std::vector<nlohmann::json> objectives_before_complete(std::size_t from) const {
    std::vector<nlohmann::json> out;
    const auto& all = trace.events();
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i]["event"] == "level_complete") break;
      if (all[i]["event"] == "objective") out.push_back(all[i]);
    }
    return out;
  }
};

}  // namespace

TEST_F(Objectives, ACareerLevelIsPlayedByFollowingItsTargetAndTheLastCountIsComplete) {
  struct Case {
    int level;
    const char* tool;
    const char* first;  // the line at the start
    const char* last;   // and as the level completes
    int of;
  };
  const char* const kBucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
  const char* const kJaw = "/Machines/Jaws/Body/Boom/Arm/Jaw";
  const char* const kHead = "/Machines/Planner/Body/Boom/Arm/PlannerHead";
  const char* const kDrill = "/Machines/Driller/Body/Boom/Arm/Drill";
  const Case cases[] = {
      {1, kBucket, "Loads dumped 0/5", "Loads dumped 5/5", 5},
      {2, kBucket, "Loads dumped 0/3", "Loads dumped 3/3", 3},  // its counter stops a stage short
      {4, kBucket, "Loads dumped 0/5", "Loads dumped 5/5", 5},  // counted once the heap has grown
      {7, kJaw, "Trees carried 0/4", "Trees carried 4/4", 4},
      {11, kHead, "Loads carried 0/4", "Loads carried 4/4", 4},
      {14, kHead, "Trees cleared 0/5", "Trees cleared 5/5", 5},
      {15, kHead, "Trees carried 0/5", "Trees carried 5/5", 5},
      {18, kDrill, nullptr, "Pieces to break 0", -1},
      {19, kDrill, nullptr, "Pieces to break 0", -1},  // two rocks, one after the other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const std::size_t from = trace.events().size();
    start_real_level("career", c.level);
    if (c.first) {
      EXPECT_EQ(shown_text(), c.first);
    }
    EXPECT_FALSE(arrow_text().empty()) << "an arrow toward the first target";
    follow(c.tool, 80);
    ASSERT_TRUE(completed());
    const auto events = objectives_before_complete(from);
    ASSERT_GE(events.size(), 2u);
    if (c.first) {
      EXPECT_EQ(events.front()["text"], c.first);
    }
    const auto& last = events.back();
    EXPECT_EQ(last["text"], c.last);
    ASSERT_TRUE(last.contains("of"));
    EXPECT_EQ(last["done"], last["of"]);
    if (c.of > 0) {
      EXPECT_EQ(last["of"], c.of);
    }
    for (std::size_t i = 1; i < events.size(); ++i)
      EXPECT_TRUE(events[i]["text"] != events[i - 1]["text"] || events[i]["done"] != events[i - 1]["done"])
          << "an event without a change: " << events[i].dump();
  }
}

TEST_F(Objectives, TheDrillingCountGoesDownOnePieceAtATime) {
  start_real_level("career", 16);
  const Objective start = line().current();
  ASSERT_GT(start.of, 0);
  EXPECT_EQ(start.done, 0);
  EXPECT_EQ(start.text, "Pieces to break " + std::to_string(start.of));
  gw::SceneObject& rock = *const_cast<gw::SceneObject*>(start.target);
  touch(obj("/Machines/Driller/Body/Boom/Arm/Drill"), *rock.child(0));
  run(0.1);
  EXPECT_EQ(line().current().text, "Pieces to break " + std::to_string(start.of - 1));
  EXPECT_EQ(line().current().done, 1);
}

TEST_F(Objectives, ThePipelineLineCarriesEachInstructionPastItsPopUp) {
  start_real_level("pipeline", 1);
  const std::string kBucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
  EXPECT_EQ(shown_text(), "Drive the excavator to the site and dig the defected place");
  EXPECT_EQ(line().current().target, &obj(root(1) + "/DigSpot"));
  touch(kBucket, root(1) + "/DigSpot");
  run(1.2);
  EXPECT_EQ(shown_text(), "Unload the mud on highlighted place");
  EXPECT_EQ(line().current().target, &obj(root(1) + "/DumpPlace"));
  touch(kBucket, root(1) + "/DumpPlace");
  // The parking instruction comes up while the unloading one is still due to close.
  while (popups().size() < 3) run(0.1);
  const std::string kPark = "Park the excavator on highlighted place";
  ASSERT_EQ(popups().back().first, kPark);
  EXPECT_EQ(line().current().target, &obj(root(1) + "/ExcavatorParking"));
  auto popup_up = [&] { return obj(kPopup).get_component<gw::Image>()->enabled(); };
  run(4.8);
  EXPECT_TRUE(popup_up()) << "the unloading instruction's close leaves the parking one its own time";
  run(0.4);
  EXPECT_FALSE(popup_up());
  EXPECT_EQ(shown_text(), kPark) << "the line keeps the task after the pop-up has gone";
  const auto events = trace.of("objective");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back()["text"], kPark);
  EXPECT_FALSE(events.back().contains("of")) << "no count fits an instruction";
  // Parked, the worker walks to the bulldozer's hand: the arrow leads there, and once the worker
  // stands in it, on to the bulldozer's own parking place.
  const std::string kHand = "/Machines/Buldozer/Piston/PistonChild/hand";
  EXPECT_NE(line().current().target, &obj(kHand)) << "not while the excavator is still driven";
  touch("/Machines/Excavator/Undercarriage/Frame/TrackL", root(1) + "/ExcavatorParking");
  run(0.5);
  ASSERT_TRUE(obj("/Machines/Worker").active_in_hierarchy()) << "the worker is out";
  EXPECT_EQ(shown_text(), "Go near the buldozer hand and stand in it's hand");
  EXPECT_EQ(line().current().target, &obj(kHand));
  touch("/Machines/Worker", kHand);
  run(0.5);
  EXPECT_EQ(line().current().target, &obj(root(1) + "/BuldozerParking"));
}

TEST_F(Objectives, APipelineLevelWithoutAnOpeningInstructionShowsItsGoal) {
  struct Case {
    int level;
    const char* text;
    std::string target;
  };
  for (const Case& c :
       {Case{8, "Drive the Loader to the site", root(8) + "/Lev8Place"}, Case{6, "Layers dumped 0/5", ""}}) {
    SCOPED_TRACE(c.level);
    start_real_level("pipeline", c.level);
    EXPECT_EQ(shown_text(), c.text);
    if (!c.target.empty()) {
      EXPECT_EQ(line().current().target, &obj(c.target));
    }
    EXPECT_NE(line().current().target, nullptr);
  }
}
