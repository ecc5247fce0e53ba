// The pipeline excavator's dig and dump: level 1 (one dig, one dump, then the parking place),
// level 6 (five nested mud layers, the excavator held during each dump, level complete 3 s after
// the fifth), the dust, and contacts out of turn, of other tags or in other levels.
#include "tasks/earthworks/digging.hpp"

#include <string>
#include <vector>

#include "tasks/pipeline/pipeline_task_fixture.hpp"

namespace {

// Feeds contacts to the Digging component by hand instead of moving the excavator: a test lays out
// the scene, touches the bucket to a dig spot or dump place, advances time with run, then reads
// poses, popups, flags and heap transforms. Delays are checked in pairs, once just before an
// effect is due and once just after, so the run lengths add up and changing one shifts every later
// check. Objects are found by path, so these constants must match the names nested in the scene
// JSON below.
const char* const kBucket = "/Excavator/Bucket";
const char* const kLoad = "/Excavator/Bucket/Load";
const char* const kDust = "/Excavator/Bucket/Dust";
const char* const kDump1 = "/Levels/Level 1/DumpPlace";
const char* const kHeap1 = "/Levels/Level 1/DumpPlace/Heap";
const char* const kSpot1 = "/Levels/Level 1/Spot";
const char* const kParking = "/Levels/Level 1/ExcParking";
const char* const kDump6 = "/Levels/Level 6/Dump";
const char* const kHeap6 = "/Levels/Level 6/Dump/Heap";
const char* const kSite = "/Levels/Level 6/DigSite";

const char* const kUnload = "Unload the mud on highlighted place";
const char* const kPark = "Park the excavator on highlighted place";

// Level 6's dig site: Layer1 holds Layer2 holds ... Layer5, each a little lower than the last.
std::string layers(int n) {
  // Ends the recursion: layers(5) gets an empty string from layers(6), so Layer5 has an empty
  // children array.
  if (n > 5) return "";
  const std::string inner = layers(n + 1);
  return R"({"name": "Layer)" + std::to_string(n) + R"(", "tag": "DigArea", "position": [0.5, -0.3, 0.2],
    "components": [{"type": "BoxCollider", "is_trigger": true}], "children": [)" +
         inner + "]}";
}

std::vector<std::string> site() {
  // Slot i fills the root of level i + 1, so v[0] is level 1 and v[5] is level 6; the other eight
  // stay empty.
  std::vector<std::string> v(10);
  // DumpPlace and ExcParking start inactive so that a test can see the dig and the dump switch
  // them on. The odd heap scale of 0.4 makes a later change of scale visible.
  v[0] = R"({"name": "DumpPlace", "tag": "GravelPlace", "active": false,
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}],
      "children": [{"name": "Heap", "scale": [0.4, 0.4, 0.4]}]},
    {"name": "Spot", "tag": "DigArea", "components": [{"type": "BoxCollider", "is_trigger": true}]},
    {"name": "ExcParking", "active": false, "components": [{"type": "BoxCollider", "is_trigger": true}]})";
  // DigSite lies away from the origin and each layer has its own offset, so a layer moved to local
  // zero can be told from one left where it was. Loose is a second DigArea outside the nest, for
  // touching while the bucket is already full.
  v[5] = R"({"name": "Dump", "tag": "GravelPlace",
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}],
      "children": [{"name": "Heap", "position": [1, 0.25, -2]}]},
    {"name": "DigSite", "position": [30, 0, 12], "children": [)" +
         layers(1) + "]}," +
         R"({"name": "Loose", "tag": "DigArea", "components": [{"type": "BoxCollider", "is_trigger": true}]})";
  return v;
}

// Load and Dust start inactive, so finding them on proves that the task did it. GravelPlace and
// Parking point at level 1's objects whichever level is played.
const std::string kExcavator = R"({"name": "Excavator", "components": [{"type": "Rigidbody"},
    {"type": "VehicleController", "accept_input": true}],
  "children": [{"name": "Bucket", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "Digging",
     "GravelPlace": "/Levels/Level 1/DumpPlace", "Parking": "/Levels/Level 1/ExcParking",
     "RuntimeInstr": "/Canvas/Popup", "Excavator": "/Excavator"}],
   "children": [{"name": "Load", "active": false}, {"name": "Dust", "active": false}]}]},
  {"name": "Tree", "tag": "tree", "components": [{"type": "BoxCollider"}]})";

class PipelineDigging : public gw::test::PipelineTask {
protected:
  void play_digging(int level) { play_pipeline(level, site(), kExcavator); }
  Digging& task() { return component<Digging>(kBucket); }
  // Full path of a layer while still nested: layer(2) is DigSite/Layer1/Layer2, whereas top(2) is
  // DigSite/Layer2.
  std::string layer(int n) {
    std::string path = kSite;
    for (int i = 1; i <= n; ++i) path += "/Layer" + std::to_string(i);
    return path;
  }
  // The outermost layer, once promoted to the dig site's own child.
  std::string top(int n) { return std::string(kSite) + "/Layer" + std::to_string(n); }
};

}  // namespace

TEST_F(PipelineDigging, LevelOneDigsDumpsAndThenCallsTheExcavatorToItsParkingPlace) {
  play_digging(1);
  touch(kBucket, kSpot1);
  EXPECT_TRUE(task().count);
  EXPECT_TRUE(on(kLoad));
  EXPECT_TRUE(on(kDump1)) << "the dig shows the dump place";
  // Together with the 0.1 below this brackets the scoop: not done at 0.95 s, done at 1.05 s.
  run(0.95);
  EXPECT_FALSE(exists(kSpot1));
  EXPECT_TRUE(popups().empty()) << "the instruction waits for the scoop";
  run(0.1);
  EXPECT_EQ(local_euler(kBucket), glm::vec3(61, 0, 0));
  EXPECT_EQ(popups(), (std::vector<std::pair<std::string, int>>{{kUnload, 5}}));

  touch(kBucket, kDump1);
  EXPECT_FALSE(drawn(kDump1));
  EXPECT_TRUE(box_on(kDump1)) << "the trigger volume stays";
  run(0.95);
  EXPECT_TRUE(on(kLoad));
  run(0.1);
  EXPECT_EQ(local_euler(kBucket), glm::vec3(290, 0, 0));  // -70, folded
  EXPECT_FALSE(on(kLoad));
  EXPECT_TRUE(on(kDust));
  run(1.85);  // 2.9 s after the dump contact
  EXPECT_FALSE(on(kParking));
  EXPECT_EQ(popups().size(), 1u);
  // Now 3.1 s after the dump contact, so the heap, the parking place and the second popup are due
  // between 2.9 and 3.1 s.
  run(0.2);
  EXPECT_EQ(local_scale(kHeap1), glm::vec3(1.030811f));
  EXPECT_TRUE(on(kParking));
  EXPECT_EQ(popups().back(), std::make_pair(std::string(kPark), 5));
  run(5.0);
  EXPECT_FALSE(completed()) << "the hand-over chain ends level 1, not the dig";
}

TEST_F(PipelineDigging, LevelOneDumpsOnlyWhenLoadedAndRepeatsTheWholeDumpOnEveryLaterEntry) {
  play_digging(1);
  // The dump place starts inactive and touch drops contacts with inactive objects. Without this
  // line the empty bucket would never be told of the contact and the checks below would pass for
  // the wrong reason.
  obj(kDump1).set_active(true);
  touch(kBucket, kDump1);
  run(3.5);
  EXPECT_TRUE(drawn(kDump1));
  EXPECT_EQ(local_euler(kBucket), glm::vec3(0, 0, 0));
  EXPECT_EQ(local_scale(kHeap1), glm::vec3(0.4f));
  EXPECT_FALSE(on(kParking));

  touch(kBucket, kSpot1);
  run(1.1);
  for (int entry = 1; entry <= 2; ++entry) {
    SCOPED_TRACE(entry);
    // Without this reset the 290 left by the first entry would satisfy the check on the second,
    // whether or not the bucket tipped again.
    obj(kBucket).transform().set_local_euler(glm::vec3(0.0f));  // the player lifts the bucket
    touch(kBucket, kDump1);
    run(1.05);
    EXPECT_EQ(local_euler(kBucket), glm::vec3(290, 0, 0));
    run(2.0);
    // The same value after both entries shows that the scale is set, not added to.
    EXPECT_EQ(local_scale(kHeap1), glm::vec3(1.030811f));
    // The dig's unload popup counts as one and each entry adds a parking popup: 2 after the first,
    // 3 after the second.
    EXPECT_EQ(static_cast<int>(popups().size()), 1 + entry);
    EXPECT_EQ(popups().back().first, kPark);
  }
  EXPECT_TRUE(task().count) << "never cleared";
}

TEST_F(PipelineDigging, DustShowsJustAfterTheScoopAndAsSoonAsTheBucketHasTipped) {
  struct Case {
    int level;
    const char* spot;
    const char* dump;
  };
  for (const Case& c : {Case{1, kSpot1, kDump1}, Case{6, "/Levels/Level 6/DigSite/Layer1", kDump6}}) {
    SCOPED_TRACE(c.level);
    play_digging(c.level);
    touch(kBucket, c.spot);
    // The dust comes on between 0.05 and 0.15 s after the dig and goes off between 5.05 and 5.15
    // s.
    run(0.05);
    EXPECT_FALSE(on(kDust));
    run(0.1);
    EXPECT_TRUE(on(kDust));
    run(4.9);  // 5.05 s after the dig
    EXPECT_TRUE(on(kDust));
    run(0.1);
    EXPECT_FALSE(on(kDust)) << "5 s after it came on";
    run(0.85);  // 6.0 s
    touch(kBucket, c.dump);
    run(0.95);
    EXPECT_FALSE(on(kDust)) << "the dump's dust waits for the tip";
    run(0.1);
    EXPECT_TRUE(on(kDust));
    // Counted from the dump contact, the dust is off at 0.95 s, on at 1.05 and 5.95 s, and off
    // again at 6.05 s.
    run(4.9);
    EXPECT_TRUE(on(kDust));
    run(0.1);
    EXPECT_FALSE(on(kDust));
  }
}

TEST_F(PipelineDigging, LevelSixDigsFiveNestedLayersAndHoldsTheExcavatorDuringEachDump) {
  play_digging(6);
  const float heap_y = local_position(kHeap6).y;
  float want_y = heap_y;
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(testing::Message() << "layer " << n);
    // From the second layer on, the path exists only if the previous dump moved that layer up to
    // be DigSite's own child.
    const std::string dug = n == 1 ? layer(1) : top(n);
    ASSERT_TRUE(obj(dug).active_in_hierarchy()) << "the outermost layer can be touched";
    touch(kBucket, dug);
    // take_log also empties the log, so from the second layer on this exact match requires that
    // the previous dump logged nothing. A new log line in the dig or dump breaks it.
    EXPECT_EQ(take_log(), std::vector<std::string>{"Gravel NameLayer" + std::to_string(n)});
    EXPECT_EQ(task().gravel.get(), &obj(dug));
    EXPECT_TRUE(task().isPicked);
    EXPECT_FALSE(obj(dug).active_self());
    EXPECT_TRUE(on(kLoad));
    run(1.05);
    EXPECT_EQ(local_euler(kBucket), glm::vec3(61, 0, 0));
    EXPECT_EQ(popups().back(), std::make_pair(std::string(kUnload), 5));

    touch(kBucket, kDump6);
    EXPECT_TRUE(frozen("/Excavator"));
    EXPECT_FALSE(task().isPicked);
    EXPECT_TRUE(drawn(kDump6)) << "level 6 keeps the dump place drawn";
    run(1.05);
    EXPECT_EQ(local_euler(kBucket), glm::vec3(339, 0, 0));  // -21, folded
    EXPECT_FALSE(on(kLoad));
    EXPECT_EQ(task().DigCount, n - 1) << "counted once the heap has risen";
    EXPECT_TRUE(frozen("/Excavator"));
    run(1.0);
    // The rise adds up over the dumps: from 0.25, five steps of 0.13275 end at 0.91375.
    want_y += 0.13275f;
    EXPECT_FLOAT_EQ(local_position(kHeap6).y, want_y);
    EXPECT_EQ(local_position(kHeap6).x, 1.0f);
    EXPECT_EQ(local_position(kHeap6).z, -2.0f);
    EXPECT_EQ(task().DigCount, n);
    if (n < 5) {
      EXPECT_FALSE(frozen("/Excavator")) << "free again until the next dump";
      const std::string next = top(n + 1);
      ASSERT_NE(engine.find_path(next), nullptr);
      EXPECT_EQ(local_position(next), glm::vec3(0, 0, 0));
      EXPECT_TRUE(obj(next).active_in_hierarchy());
      // The scene gives DigSite no tag, so this one was set during the dump.
      EXPECT_EQ(obj(kSite).tag(), "DigArea");
      EXPECT_FALSE(exists(dug)) << "the dug layer is gone";
      EXPECT_FALSE(completed());
    }
  }
  EXPECT_TRUE(frozen("/Excavator")) << "the fifth dump leaves the excavator held";
  EXPECT_EQ(obj(kSite).child_count(), 1u) << "the fifth layer is neither promoted nor removed";
  // The fifth dump's contact is already 2.05 s old, so the two checks fall at 4.95 and 5.15 s
  // after it, either side of 2 s for the heap plus 3 s for completion.
  run(2.9);
  EXPECT_FALSE(completed());
  run(0.2);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 7);
}

TEST_F(PipelineDigging, LevelSixDigsOnlyWhenEmptyAndDumpsOnlyWhenLoaded) {
  play_digging(6);
  touch(kBucket, kDump6);
  run(2.5);
  EXPECT_FALSE(frozen("/Excavator"));
  EXPECT_EQ(task().DigCount, 0);
  EXPECT_FLOAT_EQ(local_position(kHeap6).y, 0.25f);

  touch(kBucket, layer(1));
  run(1.1);
  // Drops the line logged by the first dig, so that an empty log below means the second dig area
  // was ignored.
  take_log();
  touch(kBucket, "/Levels/Level 6/Loose");
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(task().gravel.get(), &obj(layer(1)));
  EXPECT_TRUE(on("/Levels/Level 6/Loose"));

  touch(kBucket, kDump6);
  run(0.5);
  // The first contact has already cleared isPicked, so this one finds an unloaded bucket; one
  // count and one rise of the heap show that it started no second dump.
  touch(kBucket, kDump6);  // again while the first dump runs
  run(2.0);
  EXPECT_EQ(task().DigCount, 1);
  EXPECT_FLOAT_EQ(local_position(kHeap6).y, 0.25f + 0.13275f);
}

TEST_F(PipelineDigging, OtherLevelsAndOtherTagsLeaveEverythingAsItWas) {
  struct Case {
    int level;
    const char* spot;
    const char* dump;
    const char* other;
  };
  const std::vector<Case> cases = {
      {1, kSpot1, kDump1, "/Tree"},
      {6, "/Levels/Level 6/DigSite/Layer1", kDump6, "/Tree"},
  };
  for (const Case& c : cases) {  // a tree is neither a dig spot nor a dump place
    SCOPED_TRACE(c.level);
    play_digging(c.level);
    touch(kBucket, c.other);
    run(1.1);
    // Level 1's dig sets count and level 6's sets isPicked, so one check serves both cases.
    EXPECT_FALSE(task().count || task().isPicked);
    EXPECT_TRUE(exists(c.other));
    EXPECT_EQ(local_euler(kBucket), glm::vec3(0, 0, 0));
  }
  for (int level : {2, 3, 4, 5, 7, 8, 9, 10, 11}) {
    SCOPED_TRACE(level);
    play_digging(level);
    // These objects or their level roots are off in the levels played here, and touch skips
    // whatever is inactive. Switching them on delivers the contacts, so the checks below test the
    // component's own choice by level.
    obj(kDump1).set_active(true);
    obj("/Levels/Level 1").set_active(true);
    obj("/Levels/Level 6").set_active(true);
    touch(kBucket, kSpot1);
    touch(kBucket, "/Levels/Level 6/DigSite/Layer1");
    touch(kBucket, kDump1);
    touch(kBucket, kDump6);
    run(3.5);
    EXPECT_TRUE(exists(kSpot1));
    EXPECT_TRUE(on("/Levels/Level 6/DigSite/Layer1"));
    EXPECT_FALSE(task().count || task().isPicked);
    EXPECT_FALSE(on(kLoad) || on(kDust));
    EXPECT_TRUE(drawn(kDump1));
    EXPECT_FALSE(frozen("/Excavator"));
    EXPECT_EQ(local_euler(kBucket), glm::vec3(0, 0, 0));
    EXPECT_TRUE(popups().empty());
  }
}
