// The standard excavator's digging, levels 1 to 5: scoop, tip, the heap's stages, the log lines,
// dust, the finish 3 s after the last stage, and contacts out of turn.
#include "tasks/earthworks/newdiging.hpp"

#include <array>

#include "career_task_fixture.hpp"
#include "platform/core/type_info.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {

const char* const kBucket = "/Excavator/Bucket";

// In each of levels 1 to 5: a dump place (off, with its marker and a heap) and `spots` dig spots.
std::vector<std::string> dig_levels(int spots) {
  // Entry n - 1 holds level n. The five are filled whichever level is played, because kExcavator
  // names a dump place in each by absolute path. The spots come out as Spot1, Spot2 and so on, the
  // names that dig() puts together.
  std::vector<std::string> v;
  for (int n = 1; n <= 5; ++n)
    v.push_back(R"({"name": "DumpPlace", "tag": "GravelPlace", "active": false,
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer", "mesh": "box"}],
      "children": [{"name": "Heap", "scale": [0.2, 0.2, 0.1]}]},)" +
                gw::test::numbered("Spot", spots, R"("tag": "DigArea", "components": [{"type": "BoxCollider"}])"));
  return v;
}

// The whole machine is one JSON object, so a test can append ", {...}" to it to set a further
// object beside the excavator, as the tree and the loose spot below do. Load3 takes the place of
// Load in level 3.
const std::string kExcavator = R"({"name": "Excavator", "tag": "Excavator", "children": [
  {"name": "Bucket", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "NEWDIGING",
     "GravelPlace": "/Levels/Level 1/DumpPlace", "GravelPlace2": "/Levels/Level 2/DumpPlace",
     "GravelPlace3": "/Levels/Level 3/DumpPlace", "GravelPlace4": "/Levels/Level 4/DumpPlace",
     "GravelPlace5": "/Levels/Level 5/DumpPlace", "Excavator": "/Excavator"}],
   "children": [{"name": "Load", "active": false}, {"name": "Dust", "active": false},
                {"name": "Load3", "active": false}]}]})";

using Heap = std::vector<glm::vec3>;
// Row level - 1 lists the local scale of Heap after each stage, so the row's length is also the
// number of stages: 5, 3, 3, 5 and 5. The tests compare with exact equality, not a tolerance, so a
// changed digit here or in the task fails them.
const std::array<Heap, 5> kHeaps = {{
    {{0.3145193f, 0.2645319f, 0.1768267f},
     {0.3502901f, 0.3738575f, 0.259849f},
     {0.4161347f, 0.4166668f, 0.3682989f},
     {0.5265212f, 0.5117211f, 0.4404834f},
     {0.748591f, 0.602946f, 0.5857002f}},
    {{0.3145193f, 0.2645319f, 0.1768267f}, {0.4502901f, 0.3738575f, 0.259849f}, {0.5145193f, 0.3645319f, 0.2768267f}},
    {{0.3145193f, 0.2645319f, 0.1768267f}, {0.4145193f, 0.3645319f, 0.2768267f}, {0.4145193f, 0.4645319f, 0.3768267f}},
    {{0.3145193f, 0.2645319f, 0.1768267f},
     {0.4145193f, 0.3645319f, 0.2768267f},
     {0.5145193f, 0.4645319f, 0.3768267f},
     {0.6145193f, 0.5645319f, 0.4768267f},
     {0.7145193f, 0.6645319f, 0.4768267f}},
    {{0.5145193f, 0.3645319f, 0.2768267f},
     {0.5502901f, 0.4738575f, 0.359849f},
     {0.7161347f, 0.6166668f, 0.4682989f},
     {0.8265212f, 0.7117211f, 0.5404834f},
     {1.048591f, 0.902946f, 0.6857002f}},
}};

// Each level counts in a field of its own; the pointer to member lets one test body read the right
// one. The level must be 1 to 5: level 0 would turn into a huge index, and level 6 would read past
// the array.
int NEWDIGING::*counter_of(int level) {
  static const std::array<int NEWDIGING::*, 5> counters = {&NEWDIGING::DigCount, &NEWDIGING::levltwocount,
                                                           &NEWDIGING::levlthreecount, &NEWDIGING::DigCountfour,
                                                           &NEWDIGING::DigCountfive};
  return counters[static_cast<std::size_t>(level - 1)];
}

class Digging : public gw::test::CareerTask {
protected:
  void play_digging(int level, int spots) { play(level, dig_levels(spots), kExcavator); }
  std::string at(const std::string& name) { return "/Levels/Level " + std::to_string(level()) + "/" + name; }
  int level() const { return Preferences::Instance().Level(); }
  NEWDIGING& task() { return component<NEWDIGING>(kBucket); }
  int counter() { return task().*counter_of(level()); }
  void dig(int spot) { touch(kBucket, at("Spot" + std::to_string(spot))); }
  void dump() { touch(kBucket, at("DumpPlace")); }
  // The tests meet three poses at rest, told by the x angle: 61 loaded, 290 tipped open, 0 empty
  // and closed.
  glm::vec3 bucket() { return obj(kBucket).transform().local_euler(); }
  glm::vec3 heap() { return obj(at("DumpPlace/Heap")).transform().local_scale(); }
  bool marker_drawn() { return component<gw::MeshRenderer>(at("DumpPlace")).enabled(); }
  // Digs and tips `n` loads, each left to settle (bucket and heap at rest).
  void cycles(int first_spot, int n) {
    // One load takes 1.1 + 3.2 = 4.3 s. At the end of the last one 3.2 s have passed since its
    // dump: past the 3 s finish of levels 1 to 3 but short of the 5 s of levels 4 and 5, so
    // callers that need the completion there run on for 2 s more.
    for (int i = 0; i < n; ++i) {
      dig(first_spot + i);
      gw::test::run_for(engine, 1.1);
      dump();
      gw::test::run_for(engine, 3.2);
    }
  }
};

}  // namespace

// Follows one clock per stage, counted from the dump: bucket at 1.1 s, heap and counter at 2.8 s,
// bucket back at rest at 3.2 s. The next dig comes only then, so no two stages overlap here.
TEST_F(Digging, EachLevelGrowsItsHeapStageByStageAndCompletesAfterItsLastStage) {
  struct Case {
    int level;
    const char* load;
    // Levels 2 and 3 stay at 2 through their third stage, so the counter alone does not tell which
    // stage they are in.
    std::vector<int> counter_after;  // after each stage
    bool marker_hidden;
    double finish;  // seconds from the last dump to level complete
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {1, "Load", {1, 2, 3, 4, 5}, true, 3.0, {"1",     "1",     "1", "dig11", "1",     "1",        "1",
                                               "dig22", "1",     "1", "1",     "dig33", "1",        "1",
                                               "1",     "dig44", "1", "1",     "1",     "complete1"}},
      {2, "Load", {1, 2, 2}, false, 3.0, {"2", "2", "1", "2", "2", "2", "2", "2", "2", "complete2"}},
      {3, "Load3", {1, 2, 2}, false, 3.0, {"3", "3", "3", "3", "3", "3", "complete3"}},
      {4, "Load", {1, 2, 3, 4, 5}, true, 5.0, {"4", "4", "4", "4", "4", "4", "4", "4", "4", "4", "complete4"}},
      {5, "Load", {1, 2, 3, 4, 5}, true, 5.0, {"5", "5", "5", "5", "5", "1", "5", "5", "5",        "5", "5",
                                               "2", "5", "5", "5", "5", "5", "3", "5", "5",        "5", "5",
                                               "5", "4", "5", "5", "5", "5", "5", "5", "complete5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    play_digging(c.level, 5);
    const Heap& stages = kHeaps[static_cast<std::size_t>(c.level - 1)];
    // The heap table sets the number of rounds, so counter_after needs an entry for each scale in
    // its level's row.
    for (std::size_t s = 0; s < stages.size(); ++s) {
      SCOPED_TRACE(testing::Message() << "stage " << s);
      const std::string spot = at("Spot" + std::to_string(s + 1));
      dig(static_cast<int>(s) + 1);
      EXPECT_TRUE(task().count);
      EXPECT_TRUE(on(at("DumpPlace")));
      for (const char* load : {"Load", "Load3"})
        EXPECT_EQ(on(std::string(kBucket) + "/" + load), std::string(load) == c.load) << load;
      gw::test::run_for(engine, 1.1);
      EXPECT_FALSE(exists(spot)) << "each dig takes its spot";
      EXPECT_EQ(bucket(), glm::vec3(61, 0, 0));

      dump();
      EXPECT_FALSE(task().count);
      EXPECT_FALSE(on(std::string(kBucket) + "/" + c.load));
      EXPECT_EQ(marker_drawn(), !c.marker_hidden);
      gw::test::run_for(engine, 1.1);
      // Levels 4 and 5 hold the bucket open while the heap grows.
      EXPECT_EQ(bucket(), c.finish > 3.0 ? glm::vec3(290, 0, 0) : glm::vec3(0, 0, 0));
      gw::test::run_for(engine, 1.7);
      EXPECT_EQ(heap(), stages[s]);
      EXPECT_EQ(counter(), c.counter_after[s]);
      EXPECT_FALSE(completed());
      gw::test::run_for(engine, 0.4);
      EXPECT_EQ(bucket(), glm::vec3(0, 0, 0));
    }
    // 3.2 s after the last dump.
    if (c.finish > 3.0) {
      EXPECT_FALSE(completed());
      // For a finish of 5.0 this runs 1.7 s, to 4.9 s after the last dump; the next 0.2 s carry it
      // to 5.1 s, so the completion must fall between the two.
      gw::test::run_for(engine, c.finish - 3.2 - 0.1);
      EXPECT_FALSE(completed());
      gw::test::run_for(engine, 0.2);
    }
    EXPECT_TRUE(completed());
    EXPECT_EQ(unlocked(), c.level + 1);
    std::vector<std::string> want = c.log;
    want.insert(want.end(), {"Level Complete Fun", "Level Complete"});
    EXPECT_EQ(take_log(), want);
  }
}

TEST_F(Digging, DustComesJustAfterTheScoopAndGoesFiveSecondsLaterExceptInLevelThree) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    play_digging(level, 1);
    const bool dusty = level != 3;
    const std::string dust = std::string(kBucket) + "/Dust";
    dig(1);
    gw::test::run_for(engine, 0.05);
    EXPECT_FALSE(on(dust));
    gw::test::run_for(engine, 0.1);
    EXPECT_EQ(on(dust), dusty);
    gw::test::run_for(engine, 1.0);
    dump();
    EXPECT_EQ(on(dust), dusty) << "the dump plays dust at once";
    // Each PlayDust schedules its own stop; the scoop's, 5 s after it, ends the dust.
    gw::test::run_for(engine, 3.85);  // 5.0 s after the dig
    EXPECT_EQ(on(dust), dusty);
    gw::test::run_for(engine, 0.2);
    EXPECT_FALSE(on(dust));
    // Runs to 6.7 s, beyond the 6.15 s at which the stop of the dump's own dust falls due, to show
    // that nothing brings the dust back.
    gw::test::run_for(engine, 1.5);
    EXPECT_FALSE(on(dust));
  }
}

TEST_F(Digging, ContactsOutOfTurnOrOfOtherTagsChangeNothing) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    // A fatal assertion inside play() would only return from play() itself; the macro also ends
    // the test, which could not go on without its scene.
    ASSERT_NO_FATAL_FAILURE(
        play(level, dig_levels(3),
             kExcavator + R"(, {"name": "Tree", "tag": "tree", "components": [{"type": "BoxCollider"}]})"));
    // Level 5 writes its number twice for a contact that leads to nothing, the other levels once:
    // "5", "5" against "1".
    const std::vector<std::string> just_the_level(level == 5 ? 2 : 1, std::to_string(level));
    // One full load first, so that the counter stands at 1 and the heap has a size that a stray
    // stage would change.
    cycles(1, 1);
    const glm::vec3 heap_before = heap();
    take_log();
    // Empty at the dump place.
    dump();
    EXPECT_EQ(take_log(), just_the_level);
    gw::test::run_for(engine, 3.2);
    EXPECT_EQ(heap(), heap_before);
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(bucket(), glm::vec3(0, 0, 0));
    // Loaded at a dig spot.
    dig(2);
    gw::test::run_for(engine, 1.1);
    take_log();
    dig(3);
    EXPECT_EQ(take_log(), just_the_level);
    gw::test::run_for(engine, 0.1);
    EXPECT_TRUE(exists(at("Spot3"))) << "a loaded bucket leaves the spot alone";
    EXPECT_TRUE(task().count);
    // Neither a dig spot nor a dump place.
    touch(kBucket, "/Tree");
    EXPECT_EQ(take_log(), just_the_level);
    gw::test::run_for(engine, 0.1);
    EXPECT_TRUE(exists("/Tree"));
    EXPECT_TRUE(task().count);
    EXPECT_EQ(counter(), 1);
  }
}

TEST_F(Digging, LevelsOutsideTheFirstFiveDoNothing) {
  // The spot stands at the root because dig_levels fills levels 1 to 5 only. counter() must not be
  // used here: counter_of has no field for these levels.
  for (int level : {0, 6, 16, 21}) {
    SCOPED_TRACE(level);
    ASSERT_NO_FATAL_FAILURE(
        play(level, dig_levels(1),
             kExcavator + R"(, {"name": "Spot", "tag": "DigArea", "components": [{"type": "BoxCollider"}]})"));
    touch(kBucket, "/Spot");
    gw::test::run_for(engine, 0.5);
    EXPECT_TRUE(exists("/Spot"));
    EXPECT_FALSE(task().count);
    EXPECT_FALSE(on(std::string(kBucket) + "/Load"));
    EXPECT_EQ(bucket(), glm::vec3(0, 0, 0));
    EXPECT_TRUE(take_log().empty());
  }
}

TEST_F(Digging, WhatALoadBeyondTheLastStageDoes) {
  struct Case {
    int level;
    int counter;
    glm::vec3 bucket;  // at rest after the extra dump
    bool finishes_again;
  };
  // Levels 1, 4 and 5 stop counting: the bucket opens and stays open. Levels 2 and 3 repeat their
  // last stage, finishing sequence and all; the level still completes once.
  for (const Case& c : {Case{1, 5, {290, 0, 0}, false}, Case{2, 2, {0, 0, 0}, true}, Case{3, 2, {0, 0, 0}, true},
                        Case{4, 5, {290, 0, 0}, false}, Case{5, 5, {290, 0, 0}, false}}) {
    SCOPED_TRACE(c.level);
    const int stages = static_cast<int>(kHeaps[static_cast<std::size_t>(c.level - 1)].size());
    play_digging(c.level, stages + 1);
    cycles(1, stages);
    gw::test::run_for(engine, 2.0);
    ASSERT_TRUE(completed());
    const glm::vec3 last_heap = heap();
    dig(stages + 1);
    gw::test::run_for(engine, 1.1);
    dump();
    EXPECT_FALSE(on(std::string(kBucket) + (c.level == 3 ? "/Load3" : "/Load")));
    EXPECT_EQ(on(std::string(kBucket) + "/Dust"), c.level != 3);
    // Right after the dump, what runs is the repeated stage of levels 2 and 3. In levels 1, 4 and
    // 5 the dust is on and still nothing is counted, so the dust's timing is not part of this
    // number.
    EXPECT_EQ(engine.sequencer().running(task()), c.finishes_again ? 1u : 0u);
    gw::test::run_for(engine, 3.5);
    EXPECT_EQ(heap(), last_heap);
    EXPECT_EQ(counter(), c.counter);
    EXPECT_EQ(bucket(), c.bucket);
    EXPECT_EQ(log.count("Level Complete Fun"), 1);
    EXPECT_EQ(unlocked(), c.level + 1);
  }
}

// The second dump comes 0.6 s after the first. Counted from the first, one stage is in the counter
// at 2.1 s and two at 2.8 s, so the second load is neither lost nor merged with the first.
TEST_F(Digging, ASecondLoadTippedWhileTheHeapStillGrowsTakesTheNextStage) {
  for (int level : {4, 5}) {
    SCOPED_TRACE(level);
    const Heap& stages = kHeaps[static_cast<std::size_t>(level - 1)];
    play_digging(level, 5);
    dig(1);
    gw::test::run_for(engine, 1.1);
    dump();
    gw::test::run_for(engine, 0.3);
    dig(2);
    gw::test::run_for(engine, 0.3);
    dump();  // 0.6 s into the first heap stage
    gw::test::run_for(engine, 1.5);
    EXPECT_EQ(counter(), 1);
    gw::test::run_for(engine, 0.7);
    EXPECT_EQ(counter(), 2) << "both loads count";
    EXPECT_EQ(heap(), stages[1]);
    // Five spots still finish the level.
    cycles(3, 3);
    gw::test::run_for(engine, 2.0);
    EXPECT_EQ(counter(), 5);
    EXPECT_EQ(heap(), stages[4]);
    EXPECT_TRUE(completed());
  }
}

// The third load starts the finish and 1 s later the excavator goes off. At 4 s after the dump,
// past the usual 3 s, the level is still open and unlocked() stays at 2, the level being played.
TEST_F(Digging, TheFinishIsLostWhenTheExcavatorGoesOffDuringTheWait) {
  play_digging(2, 3);
  cycles(1, 2);
  dig(3);
  gw::test::run_for(engine, 1.1);
  dump();
  gw::test::run_for(engine, 1.0);
  obj("/Excavator").set_active(false);
  gw::test::run_for(engine, 3.0);
  EXPECT_FALSE(completed());
  EXPECT_EQ(unlocked(), 2);
}
