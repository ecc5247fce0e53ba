// The jaw excavator's tree clearing, levels 6 to 10: grab, lay down, four prepared trees, the
// finish 3 s after the fourth, and contacts out of turn.
#include "tasks/earthworks/newjaw.hpp"

#include <array>

#include "career_task_fixture.hpp"

namespace {

const char* const kJaw = "/Jaws/Jaw";
const std::array<const char*, 4> kOrdinals = {"one", "two", "three", "four"};

// In each of levels 6 to 10: a drop place (off) holding four prepared trees (off), and `trees`
// trees to grab.
std::vector<std::string> jaw_levels(int trees) {
  std::vector<std::string> v(5);  // levels 1 to 5 stay empty
  // The five empty entries put level 6 at index 5. The five jaw levels are filled whichever is
  // played, because jaw() names objects in each of them.
  for (int n = 6; n <= 10; ++n)
    v.push_back(R"({"name": "Drop", "tag": "GravelPlace", "active": false,
      "components": [{"type": "BoxCollider", "is_trigger": true}],
      "children": [)" +
                gw::test::numbered("T", 4, R"("active": false)") + "]}," +
                gw::test::numbered("Tree", trees, R"("tag": "tree", "components": [{"type": "BoxCollider"}])"));
  return v;
}

// Writes the task's references level by level. Level 7, for example, yields "treePlace7" for
// /Levels/Level 7/Drop and "treeone7" to "treefour7" for T1 to T4 below it. Each reference starts
// with its own comma, since it follows the "type" entry of the component; without it the JSON
// would not parse.
std::string jaw() {
  std::string refs;
  for (int n = 6; n <= 10; ++n) {
    const std::string suffix = n == 6 ? "" : std::to_string(n);
    const std::string drop = "/Levels/Level " + std::to_string(n) + "/Drop";
    refs += R"(, "treePlace)" + suffix + R"(": ")" + drop + "\"";
    for (std::size_t i = 0; i < kOrdinals.size(); ++i)
      refs +=
          R"(, "tree)" + std::string(kOrdinals[i]) + suffix + R"(": ")" + drop + "/T" + std::to_string(i + 1) + "\"";
  }
  return R"({"name": "Jaws", "tag": "Excavator", "children": [
    {"name": "Jaw", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "NEWJAW")" +
         refs + R"(}],
     "children": [{"name": "Held0", "active": false}, {"name": "Held1", "active": false},
                  {"name": "Held2", "active": false}]}]})";
}

// Valid for levels 6 to 10 only: the subtraction takes level 6 to index 0, and level 5 or 11 would
// read outside the array.
int NEWJAW::*counter_of(int level) {
  static const std::array<int NEWJAW::*, 5> counters = {
      &NEWJAW::DigCount, &NEWJAW::DigCountseven, &NEWJAW::DigCounteight, &NEWJAW::DigCountnine, &NEWJAW::DigCountten};
  return counters[static_cast<std::size_t>(level - 6)];
}

class Jaw : public gw::test::CareerTask {
protected:
  void play_jaw(int level, int trees) { play(level, jaw_levels(trees), jaw()); }
  int level() const { return Preferences::Instance().Level(); }
  std::string at(const std::string& name) { return "/Levels/Level " + std::to_string(level()) + "/" + name; }
  NEWJAW& task() { return component<NEWJAW>(kJaw); }
  int counter() { return task().*counter_of(level()); }
  void grab(int tree) { touch(kJaw, at("Tree" + std::to_string(tree))); }
  void drop() { touch(kJaw, at("Drop")); }
  // Counts how many of the four are on. Checked together with the newest tree after each drop,
  // this shows that one tree appears per drop and that the earlier ones stay.
  int prepared_on() {
    int n = 0;
    for (int i = 1; i <= 4; ++i) n += on(at("Drop/T" + std::to_string(i))) ? 1 : 0;
    return n;
  }
};

}  // namespace

// The next grab follows a drop with no pause, since the jaw has no movement to wait out. The
// finish is bracketed from the fourth drop: nothing at 2.9 s, complete at 3.1 s.
TEST_F(Jaw, EachLevelLaysFourTreesAndCompletesThreeSecondsAfterTheFourth) {
  struct Case {
    int level;
    const char* held;
  };
  for (const Case c : {Case{6, "Held0"}, Case{7, "Held0"}, Case{8, "Held1"}, Case{9, "Held1"}, Case{10, "Held2"}}) {
    SCOPED_TRACE(c.level);
    play_jaw(c.level, 4);
    const std::string n = std::to_string(c.level);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      grab(i);
      EXPECT_TRUE(task().count);
      EXPECT_TRUE(on(at("Drop")));
      for (const char* held : {"Held0", "Held1", "Held2"})
        EXPECT_EQ(on(std::string(kJaw) + "/" + held), std::string(held) == c.held) << held;
      // take_log() empties the log as it reads, so this covers the grab alone, and the check after
      // the drop covers the drop alone: "7", "dig33" for the third tree in level 7.
      EXPECT_EQ(take_log(), (std::vector<std::string>{n, n}));
      gw::test::run_for(engine, 0.5);
      EXPECT_FALSE(exists(at("Tree" + std::to_string(i))));
      drop();
      EXPECT_FALSE(task().count);
      EXPECT_FALSE(on(std::string(kJaw) + "/" + c.held));
      EXPECT_EQ(prepared_on(), i);
      EXPECT_TRUE(on(at("Drop/T" + std::to_string(i))));
      EXPECT_EQ(counter(), i);
      EXPECT_EQ(take_log(), (std::vector<std::string>{n, "dig" + std::to_string(i) + std::to_string(i)}));
      EXPECT_EQ(obj(kJaw).transform().local_euler(), glm::vec3(0, 0, 0)) << "the jaw itself does not move";
    }
    gw::test::run_for(engine, 2.9);
    EXPECT_FALSE(completed());
    gw::test::run_for(engine, 0.2);
    EXPECT_TRUE(completed());
    EXPECT_EQ(unlocked(), c.level + 1);
  }
}

TEST_F(Jaw, ContactsOutOfTurnAndAFifthTreeChangeNothingMore) {
  ASSERT_NO_FATAL_FAILURE(play(
      7, jaw_levels(6), jaw() + R"(, {"name": "Spot", "tag": "DigArea", "components": [{"type": "BoxCollider"}]})"));
  grab(1);
  take_log();
  grab(2);  // holding one already
  // A grab that works writes the level twice; a refused contact writes it once.
  EXPECT_EQ(take_log(), std::vector<std::string>{"7"});
  touch(kJaw, "/Spot");
  EXPECT_EQ(take_log(), std::vector<std::string>{"7"});
  gw::test::run_for(engine, 0.1);
  EXPECT_TRUE(exists(at("Tree2")));
  EXPECT_TRUE(exists("/Spot"));
  drop();
  drop();  // empty
  EXPECT_EQ(counter(), 1);
  EXPECT_EQ(prepared_on(), 1);
  // Tree2 is still there after its refused contact, so the loop can start from it. No time passes
  // between grab and drop, as the flag and the held object change at the contact itself.
  for (int i = 2; i <= 4; ++i) {
    grab(i);
    drop();
  }
  gw::test::run_for(engine, 3.1);
  ASSERT_TRUE(completed());
  // A fifth tree is laid down, but there is nothing more to show and nothing to finish again.
  grab(5);
  EXPECT_TRUE(on(std::string(kJaw) + "/Held0"));
  take_log();
  drop();
  // No "dig55" line: the drop empties the jaw but has no stage left.
  EXPECT_EQ(take_log(), std::vector<std::string>{"7"});
  EXPECT_FALSE(on(std::string(kJaw) + "/Held0"));
  EXPECT_FALSE(task().count);
  EXPECT_EQ(counter(), 4);
  EXPECT_EQ(engine.sequencer().running(task()), 0u);
}

TEST_F(Jaw, LevelsOutsideTheJawRunDoNothing) {
  // Both neighbours of the run, and 0. The tree stands at the root, as jaw_levels puts trees in
  // levels 6 to 10 only.
  for (int level : {5, 11, 0}) {
    SCOPED_TRACE(level);
    ASSERT_NO_FATAL_FAILURE(play(
        level, jaw_levels(1), jaw() + R"(, {"name": "Tree", "tag": "tree", "components": [{"type": "BoxCollider"}]})"));
    touch(kJaw, "/Tree");
    gw::test::run_for(engine, 0.1);
    EXPECT_TRUE(exists("/Tree"));
    EXPECT_FALSE(task().count);
    EXPECT_TRUE(take_log().empty());
  }
}
