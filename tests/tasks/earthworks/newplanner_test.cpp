// The planner excavator, levels 11 to 15: carrying to the drop place (four stages, five in level
// 15), clearing trees in level 14, the head's turns, dust, and the finish 3 s after the last stage.
#include "tasks/earthworks/newplanner.hpp"

#include <array>

#include "career_task_fixture.hpp"

namespace {

const char* const kHead = "/Planner/Head";
const std::array<const char*, 5> kOrdinals = {"one", "two", "three", "four", "five"};

// Level 14 would get 4 here, but it has no drop place and lays nothing down; planner_levels skips
// it before this is called, and its own test counts the five trees itself.
int stages_of(int level) { return level == 15 ? 5 : 4; }
// Used both for naming the loads in the scene and for finding them in load(), so the two cannot
// drift apart.
const char* pick_name(int level) { return level == 11 ? "Spot" : "Tree"; }

// Levels 11, 12, 13 and 15: a drop place (off) with its prepared objects (off) and `picks` loads
// to pick up; level 14: `picks` trees.
std::vector<std::string> planner_levels(int picks) {
  // Ten empty entries for levels 1 to 10, so that the first push_back lands at index 10, the slot
  // of level 11.
  std::vector<std::string> v(10);
  for (int n = 11; n <= 15; ++n) {
    const std::string tag = n == 11 ? "DigArea" : "tree";
    const std::string loads =
        gw::test::numbered(pick_name(n), picks, R"("tag": ")" + tag + R"(", "components": [{"type": "BoxCollider"}])");
    if (n == 14) {
      v.push_back(loads);
      continue;
    }
    v.push_back(R"({"name": "Drop", "tag": "GravelPlace", "active": false,
      "components": [{"type": "BoxCollider", "is_trigger": true}],
      "children": [)" +
                gw::test::numbered("P", stages_of(n), R"("active": false)") + "]}," + loads);
  }
  return v;
}

std::string planner() {
  std::string refs;
  // The two kinds of field are numbered differently: level 12 uses "GravelPlace2" but "treeone12",
  // level 15 "GravelPlace5" and "treefive15". The table holds the short number, the suffix below
  // the full one. Level 14 has no entry, as its scene has no drop place.
  const std::array<std::pair<int, const char*>, 4> places = {{{11, ""}, {12, "2"}, {13, "3"}, {15, "5"}}};
  for (const auto& [n, place] : places) {
    const std::string suffix = n == 11 ? "" : std::to_string(n);
    const std::string drop = "/Levels/Level " + std::to_string(n) + "/Drop";
    refs += R"(, "GravelPlace)" + std::string(place) + R"(": ")" + drop + "\"";
    // Only level 15 gets a fifth reference. P1 upwards are the children that planner_levels put
    // under Drop, so both functions must take their count from stages_of.
    for (int i = 0; i < stages_of(n); ++i)
      refs += R"(, "tree)" + std::string(kOrdinals[static_cast<std::size_t>(i)]) + suffix + R"(": ")" + drop + "/P" +
              std::to_string(i + 1) + "\"";
  }
  return R"({"name": "Planner", "tag": "Excavator", "children": [
    {"name": "Head", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "newplanner")" +
         refs + R"(}],
     "children": [{"name": "Load", "active": false}, {"name": "Dust", "active": false},
                  {"name": "Tree", "active": false}]}]})";
}

// Valid for levels 11 to 15. Level 14 is included although it carries nothing: its field counts
// destroyed trees.
int newplanner::*counter_of(int level) {
  static const std::array<int newplanner::*, 5> counters = {&newplanner::DigCount, &newplanner::DigCount12,
                                                            &newplanner::DigCount13, &newplanner::DigCount14,
                                                            &newplanner::DigCount15};
  return counters[static_cast<std::size_t>(level - 11)];
}

class Planner : public gw::test::CareerTask {
protected:
  void play_planner(int level, int picks) { play(level, planner_levels(picks), planner()); }
  int level() const { return Preferences::Instance().Level(); }
  std::string at(const std::string& name) { return "/Levels/Level " + std::to_string(level()) + "/" + name; }
  std::string load(int i) { return at(pick_name(level()) + std::to_string(i)); }
  newplanner& task() { return component<newplanner>(kHead); }
  int counter() { return task().*counter_of(level()); }
  void pick(int i) { touch(kHead, load(i)); }
  void drop() { touch(kHead, at("Drop")); }
  glm::vec3 head() { return obj(kHead).transform().local_euler(); }
  int prepared_on() {
    int n = 0;
    for (int i = 1; i <= stages_of(level()); ++i) n += on(at("Drop/P" + std::to_string(i))) ? 1 : 0;
    return n;
  }
};

}  // namespace

// Per load: pick, 1.1 s for the head to turn up, drop, 1.1 s for it to turn back. After the last
// drop the level is still open at 1.1 + 1.8 = 2.9 s and complete at 3.1 s.
TEST_F(Planner, CarryingLevelsLayTheirObjectsOneByOneAndCompleteAfterTheLast) {
  struct Case {
    int level;
    const char* load;
    // The lines are listed and not built from the loop counter, because the second digit is not
    // simply the first repeated: the fifth drop of level 15 writes "dig45".
    std::vector<std::string> drop_lines;
  };
  const std::vector<Case> cases = {
      {11, "Load", {"dig11", "dig22", "dig33", "dig44"}},
      {12, "Tree", {"dig11", "dig22", "dig33", "dig44"}},
      {13, "Tree", {"dig11", "dig22", "dig33", "dig44"}},
      {15, "Tree", {"dig11", "dig22", "dig33", "dig44", "dig45"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    play_planner(c.level, stages_of(c.level));
    const std::string n = std::to_string(c.level);
    const std::string held = std::string(kHead) + "/" + c.load;
    for (int i = 1; i <= stages_of(c.level); ++i) {
      SCOPED_TRACE(i);
      pick(i);
      EXPECT_TRUE(task().count);
      EXPECT_TRUE(on(held));
      EXPECT_FALSE(on(std::string(kHead) + "/" + (std::string(c.load) == "Load" ? "Tree" : "Load")));
      EXPECT_TRUE(on(at("Drop")));
      EXPECT_EQ(take_log(), std::vector<std::string>{n});
      gw::test::run_for(engine, 1.1);
      EXPECT_FALSE(exists(load(i)));
      EXPECT_EQ(head(), glm::vec3(270, 0, 0)) << "turned up under its load";
      drop();
      EXPECT_FALSE(task().count);
      EXPECT_FALSE(on(held));
      EXPECT_EQ(prepared_on(), i);
      EXPECT_TRUE(on(at("Drop/P" + std::to_string(i))));
      EXPECT_EQ(counter(), i);
      EXPECT_EQ(take_log(), (std::vector<std::string>{n, c.drop_lines[static_cast<std::size_t>(i - 1)]}));
      gw::test::run_for(engine, 1.1);
      EXPECT_EQ(head(), glm::vec3(0, 0, 0));
      EXPECT_FALSE(completed()) << "1.1 s after the drop";
    }
    gw::test::run_for(engine, 1.8);  // 2.9 s after the last drop
    EXPECT_FALSE(completed());
    gw::test::run_for(engine, 0.2);
    EXPECT_TRUE(completed());
    EXPECT_EQ(unlocked(), c.level + 1);
  }
}

// The dust starts between 0.05 and 0.15 s after the contact and goes between 5.05 and 5.15 s, so
// both its delay and its end are held to a window of 0.1 s. Level 11 stands for the carrying
// levels, level 14 for the clearing.
TEST_F(Planner, EachPickUpRaisesDustForFiveSecondsJustAfterTheContact) {
  for (int level : {11, 14}) {
    SCOPED_TRACE(level);
    play_planner(level, 1);
    const std::string dust = std::string(kHead) + "/Dust";
    pick(1);
    gw::test::run_for(engine, 0.05);
    EXPECT_FALSE(on(dust));
    gw::test::run_for(engine, 0.1);
    EXPECT_TRUE(on(dust));
    gw::test::run_for(engine, 4.9);
    EXPECT_TRUE(on(dust));
    gw::test::run_for(engine, 0.1);
    EXPECT_FALSE(on(dust));
  }
}

TEST_F(Planner, LevelFourteenDestroysEveryTreeTouchedAndTheFifthFinishes) {
  play_planner(14, 7);
  task().count = true;  // counted whether or not a load is held
  // Five contacts with no frame between them: each is counted at once, while the trees are looked
  // for only after 0.1 s, when their removal has gone through.
  for (int i = 1; i <= 5; ++i) pick(i);
  EXPECT_EQ(counter(), 5);
  EXPECT_EQ(take_log(), std::vector<std::string>(5, "14"));
  gw::test::run_for(engine, 0.1);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(exists(load(i))) << i;
  EXPECT_TRUE(task().count) << "level 14 never touches the load flag";
  EXPECT_EQ(head(), glm::vec3(0, 0, 0));
  gw::test::run_for(engine, 2.7);
  EXPECT_FALSE(completed());
  gw::test::run_for(engine, 0.2);
  EXPECT_TRUE(completed());
  // The sixth and seventh still go, with dust, and count on; nothing finishes again.
  pick(6);
  pick(7);
  gw::test::run_for(engine, 0.2);
  EXPECT_FALSE(exists(load(6)));
  EXPECT_TRUE(on(std::string(kHead) + "/Dust"));
  EXPECT_EQ(counter(), 7);
  // The dust of the last trees is still on while this reads zero, so the number tells of a second
  // finish and not of the dust.
  EXPECT_EQ(engine.sequencer().running(task()), 0u);
}

TEST_F(Planner, ALoadBeyondTheLastStageIsLaidDownAndTheHeadStaysUp) {
  play_planner(11, 5);
  // Pick and drop without waiting: the load flag and the counter change at the contact, so the
  // head's turn need not be over.
  for (int i = 1; i <= 4; ++i) {
    pick(i);
    drop();
  }
  gw::test::run_for(engine, 3.1);
  ASSERT_TRUE(completed());
  pick(5);
  gw::test::run_for(engine, 1.1);
  take_log();
  drop();
  EXPECT_EQ(take_log(), std::vector<std::string>{"11"});
  EXPECT_FALSE(on(std::string(kHead) + "/Load"));
  EXPECT_FALSE(task().count);
  // After a regular drop this time brings the head back to 0; here, with no stage left, it still
  // stands at 270.
  gw::test::run_for(engine, 1.1);
  EXPECT_EQ(head(), glm::vec3(270, 0, 0));
  EXPECT_EQ(counter(), 4);
  EXPECT_EQ(engine.sequencer().running(task()), 0u);
}

TEST_F(Planner, ContactsOutOfTurnWrongTagsAndOtherLevelsChangeNothing) {
  // Level 11 digs: a tree is not its load. Level 12 takes trees: a dig spot is not its load.
  for (const auto& [level, wrong] : {std::pair{11, "tree"}, std::pair{12, "DigArea"}}) {
    SCOPED_TRACE(level);
    ASSERT_NO_FATAL_FAILURE(
        play(level, planner_levels(2),
             planner() + R"(, {"name": "Wrong", "tag": ")" + wrong + R"(", "components": [{"type": "BoxCollider"}]})"));
    touch(kHead, "/Wrong");
    // The wrong contact came first, with the head empty, so its tag and not a held load kept it
    // from being taken. That this pick then counts shows the head was still free.
    pick(1);
    pick(2);  // already loaded
    drop();
    drop();  // empty
    gw::test::run_for(engine, 0.1);
    EXPECT_TRUE(exists("/Wrong"));
    EXPECT_TRUE(exists(load(2)));
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(prepared_on(), 1);
  }
  for (int level : {10, 16}) {
    SCOPED_TRACE(level);
    ASSERT_NO_FATAL_FAILURE(
        play(level, planner_levels(1),
             planner() + R"(, {"name": "Tree", "tag": "tree", "components": [{"type": "BoxCollider"}]})"));
    touch(kHead, "/Tree");
    // Past the 0.15 s by which a valid pick-up has raised its dust.
    gw::test::run_for(engine, 0.2);
    EXPECT_TRUE(exists("/Tree"));
    EXPECT_FALSE(on(std::string(kHead) + "/Dust"));
    EXPECT_TRUE(take_log().empty());
  }
}
