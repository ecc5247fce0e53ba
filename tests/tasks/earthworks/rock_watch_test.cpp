// The drilling levels 16 to 20: chunks of a pre-broken rock breaking loose under the drill, the
// watchers that count what is left (endpoint2, gameend) and the two-rock hand-over (endpoint).
#include "tasks/earthworks/endpoint.hpp"
#include "tasks/earthworks/endpoint2.hpp"
#include "tasks/earthworks/fracture_chunk.hpp"
#include "tasks/earthworks/gameend.hpp"

#include <cctype>

#include "career_task_fixture.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/minimap_icon.hpp"

namespace {

// Must agree with the prefab; the first test fails if it does not, as it expects its untouched
// rock to have this many children.
constexpr int kChunks = 16;  // in the pre-broken rock prefab
const char* const kBit = "/Driller/Bit";

// The trigger with the Drill tag is on the child Bit; the Rigidbody that ends up frozen is on the
// root, which is why excavatordriller names "/Driller" and not the bit.
const std::string kDriller =
    R"({"name": "Driller", "tag": "Excavator", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}],
  "children": [{"name": "Bit", "tag": "Drill", "components": [{"type": "BoxCollider", "is_trigger": true}]}]})";

// A pre-broken rock named `name` carrying `components` (JSON, comma separated).
std::string rock(const std::string& name, const std::string& components, bool active = true) {
  return R"({"prefab": "pre_broken_rock", "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [)" + components + "]}";
}

// The level's contents in the slot of `level`.
std::vector<std::string> in(int level, const std::string& objects) {
  // Makes `level` entries and fills the last: in(18, ...) gives 17 empty levels and then the rock.
  // `level` must be at least 1, as back() on an empty vector is undefined.
  std::vector<std::string> v(static_cast<std::size_t>(level));
  v.back() = objects;
  return v;
}

class Drilling : public gw::test::CareerTask {
protected:
  std::string at(const std::string& name) {
    return "/Levels/Level " + std::to_string(Preferences::Instance().Level()) + "/" + name;
  }
  // A chunk that breaks loose is detached from its rock, so the number of children is what
  // remains. Drilling to a count runs no frames, so the watchers see those chunks leave together.
  std::size_t left(const std::string& rock_name) { return obj(at(rock_name)).child_count(); }
  // Drills chunks off `rock_name` until `remaining` are left.
  void drill_to(const std::string& rock_name, std::size_t remaining) {
    while (left(rock_name) > remaining) touch(obj(kBit), *obj(at(rock_name)).child(0));
  }
  // The running totals the watchers logged since the last call, leaving out other lines.
  std::vector<std::string> totals() {
    std::vector<std::string> out;
    // The totals are lines of digits alone. An empty line has to be excluded separately, because
    // all_of holds for an empty range, and the unsigned char parameter keeps isdigit within the
    // values it accepts.
    for (const std::string& l : take_log())
      if (!l.empty() && std::all_of(l.begin(), l.end(), [](unsigned char ch) { return std::isdigit(ch); }))
        out.push_back(l);
    return out;
  }
};

}  // namespace

TEST_F(Drilling, ADrilledChunkBreaksLooseWhereItStandsAndOnlyOnce) {
  // The rock sits inside Pit, at (10, 0, 4), so a chunk detached without its world position being
  // kept would jump, and the comparison with `where` would catch it.
  ASSERT_NO_FATAL_FAILURE(
      play(16, in(16, R"({"name": "Pit", "position": [10, 0, 4], "children": [)" + rock("Rock", "") + "]}"),
           kDriller + R"(, {"name": "Body", "tag": "Excavator", "components": [{"type": "BoxCollider"}]})"));
  // Taken before the first strike: once loose, the chunk can no longer be reached through the
  // rock, and child(0) would be a different chunk.
  gw::SceneObject& chunk = *obj(at("Pit/Rock")).child(0);
  const glm::vec3 where = chunk.transform().world_position();
  touch(obj("/Body"), chunk);  // the machine's body, not the drill
  EXPECT_EQ(left("Pit/Rock"), static_cast<std::size_t>(kChunks));
  touch(obj(kBit), chunk);
  EXPECT_EQ(left("Pit/Rock"), static_cast<std::size_t>(kChunks - 1));
  EXPECT_EQ(chunk.parent(), nullptr);
  EXPECT_EQ(chunk.transform().world_position(), where);
  // It is a dynamic body now, and a second strike does not give it another.
  EXPECT_EQ(chunk.get_components<gw::Rigidbody>().size(), 1u);
  touch(obj(kBit), chunk);  // a loose chunk is only pushed about
  EXPECT_EQ(chunk.get_components<gw::Rigidbody>().size(), 1u);
  EXPECT_EQ(left("Pit/Rock"), static_cast<std::size_t>(kChunks - 1));
  // No drill tag set: nothing breaks it.
  gw::SceneObject& next = *obj(at("Pit/Rock")).child(0);
  next.get_component<FractureChunk>()->breakerTag.clear();
  obj(kBit).set_tag("");
  touch(obj(kBit), next);
  EXPECT_EQ(next.parent(), &obj(at("Pit/Rock")));
}

TEST_F(Drilling, Endpoint2CompletesInTheFrameTheRockIsDownToItsLevelsMark) {
  struct Case {
    int level;
    std::size_t mark;  // most chunks left for the level to complete
  };
  for (const Case c : {Case{16, 13}, Case{17, 13}, Case{18, 4}, Case{19, 13}, Case{20, 13}}) {
    SCOPED_TRACE(c.level);
    ASSERT_NO_FATAL_FAILURE(
        play(c.level, in(c.level, rock("Rock", R"({"type": "endpoint2", "excavatordriller": "/Driller"})")), kDriller));
    // One above the mark, so 14 left where the mark is 13 and 5 in level 18. The run that follows
    // gives the watcher several frames in which to complete too early.
    drill_to("Rock", c.mark + 1);
    gw::test::run_for(engine, 0.2);
    EXPECT_FALSE(completed()) << c.mark + 1 << " left";
    drill_to("Rock", c.mark);
    engine.frame(gw::test::kFrame);
    EXPECT_TRUE(completed()) << c.mark << " left";
    // Level 20 is the last, so there the value stays at 20 where level + 1 would be 21.
    EXPECT_EQ(unlocked(), std::min(c.level + 1, 20));
    gw::test::run_for(engine, 0.5);  // the test holds on; the level completes once
    EXPECT_EQ(log.count("Level Complete Fun"), 1);
    EXPECT_TRUE(obj("/Driller").get_component<gw::Rigidbody>()->freeze_all) << "the driller is held still";
  }
}

TEST_F(Drilling, WatchersOutsideTheirLevelsNeverComplete) {
  struct Case {
    int level;
    const char* watcher;
  };
  for (const Case c : {Case{15, "endpoint2"}, Case{19, "gameend"}, Case{16, "gameend"}}) {
    SCOPED_TRACE(testing::Message() << c.watcher << " in level " << c.level);
    ASSERT_NO_FATAL_FAILURE(play(
        c.level,
        in(c.level, rock("Rock", std::string(R"({"type": ")") + c.watcher + R"(", "excavatordriller": "/Driller"})")),
        kDriller));
    // With no chunk left the rock is below every mark in the table above, so a low enough count
    // cannot be what is wanting.
    drill_to("Rock", 0);
    gw::test::run_for(engine, 0.5);
    EXPECT_FALSE(completed());
  }
}

TEST_F(Drilling, LevelTwentyWithBothWatchersCompletesOnce) {
  ASSERT_NO_FATAL_FAILURE(play(20, in(20, rock("Rock", R"({"type": "endpoint2", "excavatordriller": "/Driller"},
                                  {"type": "gameend", "excavatordriller": "/Driller"})")),
                               kDriller));
  drill_to("Rock", 13);
  engine.frame(gw::test::kFrame);
  EXPECT_TRUE(completed());
  // Both watchers sit on the same drilled rock; the further 2.5 s give the level time to complete
  // again if the second one would do so.
  gw::test::run_for(engine, 2.5);
  EXPECT_EQ(log.count("Level Complete Fun"), 1);
  EXPECT_EQ(trace.of("level_complete").size(), 1u);
  EXPECT_EQ(unlocked(), 20) << "the last level opens nothing further";
}

TEST_F(Drilling, ChunksLeavingTogetherAreCountedOnePerFrame) {
  ASSERT_NO_FATAL_FAILURE(
      play(18, in(18, rock("Rock", R"({"type": "endpoint2", "excavatordriller": "/Driller"})")), kDriller));
  endpoint2& watch = component<endpoint2>(at("Rock"));
  EXPECT_EQ(watch.totalChild, static_cast<float>(kChunks));
  // The mark of level 18 is 4, so leaving 13 chunks does not end the level while the totals are
  // being read.
  drill_to("Rock", kChunks - 3);
  take_log();
  // Three chunks are gone before the first frame, yet the total rises by one per frame; the fourth
  // frame has nothing left to count and writes no total. After it, count 3 and totalChild 13 add
  // up to the 16 at the start.
  for (const char* want : {"1", "2", "3"}) {
    engine.frame(gw::test::kFrame);
    EXPECT_EQ(totals(), std::vector<std::string>{want});
  }
  engine.frame(gw::test::kFrame);
  EXPECT_TRUE(totals().empty());
  EXPECT_EQ(watch.count, 3.0f);
  EXPECT_EQ(watch.totalChild, static_cast<float>(kChunks - 3));
}

TEST_F(Drilling, TheFirstRockMakesWayForTheSecondAtThirteenChunks) {
  // The references of endpoint are relative: "../Rock2" and "../Arrow" are siblings of Rock1.
  // Rock2 begins switched off, and its endpoint2 has the same mark of 13 in level 17.
  ASSERT_NO_FATAL_FAILURE(
      play(17,
           in(17, rock("Rock1", R"({"type": "endpoint", "secndfractured": "../Rock2", "arr": "../Arrow"})") + "," +
                      rock("Rock2", R"({"type": "endpoint2", "excavatordriller": "/Driller"})", false) +
                      R"(, {"name": "Arrow", "components": [{"type": "MinimapIcon"}]})"),
           kDriller));
  drill_to("Rock1", 14);
  gw::test::run_for(engine, 0.2);
  EXPECT_FALSE(on(at("Rock2")));
  EXPECT_TRUE(on(at("Arrow")));
  drill_to("Rock1", 13);
  engine.frame(gw::test::kFrame);
  EXPECT_FALSE(exists(at("Rock1")));
  EXPECT_TRUE(on(at("Rock2")));
  EXPECT_FALSE(on(at("Arrow")));
  EXPECT_EQ(obj(at("Arrow")).get_component<gw::MinimapIcon>(), nullptr) << "off the minimap";
  EXPECT_FALSE(completed()) << "the first rock only makes way";
  // The second rock ends the level.
  gw::test::run_for(engine, 0.2);
  drill_to("Rock2", 13);
  engine.frame(gw::test::kFrame);
  EXPECT_TRUE(completed());
}
