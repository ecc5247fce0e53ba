// The carried pieces: pipes loaded onto the loader and unloaded into the trench in chain order,
// the level-2 pipe under the magnet, the pipe lifted off the loader, the hydrant and the pipe
// carried by hand; the carried flags, the repeated pick-ups, other tags, the completion waits,
// and the one-shot site trigger of level 2.
#include "tasks/pipeline/hydrant_pick.hpp"
#include "tasks/pipeline/loader_pipe.hpp"
#include "tasks/pipeline/ontrigger_destroy_me.hpp"
#include "tasks/pipeline/pipe_loading.hpp"
#include "tasks/pipeline/pipe_mechanism_l2.hpp"
#include "tasks/pipeline/pipe_unloading.hpp"
#include "tasks/pipeline/van_pipe.hpp"

#include <string>
#include <vector>

#include "pipeline_task_fixture.hpp"
#include "platform/core/scene_check.hpp"

namespace {

using gw::SceneObject;
using gw::test::expect_near;
using Popups = std::vector<std::pair<std::string, int>>;

const char* const kMagnet = "/Crane/Boom/MagnetHolder/Magnet";
const char* const kMagnet2 = "/Crane/Boom/MagnetHolder/Magnet2";
const char* const kHolder = "/Crane/Boom/MagnetHolder";
const char* const kLoaderPlace = "/Loader/Bed/LoaderPlace";
const char* const kBed = "/Loader/Bed";
const char* const kSpot = "/Site/Ground/Spot";
const char* const kWorker = "/Worker";
const char* const kHand = "/Worker/Hand";

// Where a chain pipe hangs, measured from MagnetHolder. Unlike the other pieces, the chain pipes
// have no carried pose in their JSON, so the tests have to state it here.
const glm::vec3 kUnderMagnet(-0.24f, -3.11f, 0.0f);

// The parts every level shares. Boom is turned 30 degrees and Loader 90, so a piece that kept its
// local position instead of its world position when attached would visibly jump. Spot is nested
// two levels deep, which lets the tests tell apart its parent, its grandparent and the place
// itself. There is no trailing comma, so more objects can be added after a ",".
const std::string kRoots = R"(
  {"name": "Crane", "position": [20, 0, 0], "children": [{"name": "Boom", "position": [0, 5, 0], "rotation": [0, 30, 0],
    "children": [{"name": "MagnetHolder", "position": [0, 2, 3], "children": [
      {"name": "Magnet", "tag": "Magnet", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "is_trigger": true}]},
      {"name": "Magnet2", "tag": "Magnet", "components": [{"type": "BoxCollider", "is_trigger": true}]}]}]}]},
  {"name": "Loader", "position": [-10, 0, 5], "rotation": [0, 90, 0], "children": [{"name": "Bed", "position": [0, 1, 0],
    "children": [{"name": "LoaderPlace", "tag": "LoaderPlace",
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}]}]}]},
  {"name": "Trench", "position": [5, -1, 40], "children": [
    {"name": "Slot1", "tag": "LoaderPlace", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}]},
    {"name": "Slot2", "tag": "LoaderPlace", "position": [0, 0, 6], "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}]},
    {"name": "Slot3", "tag": "LoaderPlace", "position": [0, 0, 12], "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}]}]},
  {"name": "Site", "position": [50, 0, 50], "children": [{"name": "Ground", "position": [1, 0, 1], "children": [
    {"name": "Spot", "tag": "PipePlace", "position": [2, 0, 3], "rotation": [0, 45, 0],
     "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}],
     "children": [{"name": "Highlight"}]}]}]},
  {"name": "Worker", "tag": "Player", "position": [30, 0, 30], "components": [{"type": "BoxCollider"}, {"type": "Animator"}],
   "children": [{"name": "Hand", "position": [0.4, 1.2, 0.3]}]},
  {"name": "WorkerL2", "position": [1, 1, 1]},
  {"name": "Excavator", "tag": "Excavator", "components": [{"type": "BoxCollider"}]},
  {"name": "Heap", "tag": "GravelPlace", "components": [{"type": "BoxCollider"}]},
  {"name": "Van", "tag": "Van", "components": [{"type": "BoxCollider"}]},
  {"name": "Detector", "active": false}, {"name": "PickerCam"}, {"name": "AnimCam", "active": false},
  {"name": "HydrantIndicator", "active": false}, {"name": "PlaceDetector", "active": false}, {"name": "Water"},
  {"name": "Indicator2", "active": false}, {"name": "Indicator3", "active": false},
  {"name": "ExcParking", "active": false})";

// The index is the level number minus one: v[1] is level 2 and v[8] is level 9. Entries left empty
// are levels without a carried piece.
std::vector<std::string> pieces() {
  std::vector<std::string> v(10);
  // The scale of 1.5 is there so that the change to 1 after laying can be seen.
  v[1] = R"({"name": "Pipe", "position": [3, 0, 3], "components": [{"type": "BoxCollider"}, {"type": "PipeMechanismL2",
    "Mpos": [0, -1.5, 0], "MRot": [0, 90, 0], "PPos": [3, 0.2, 4], "PRot": [0, 43.36, 0], "Worker": "/WorkerL2",
    "ExcParking": "/ExcParking", "RuntimeInstr": "/Canvas/Popup"}], "scale": [1.5, 1.5, 1.5]})";
  // The collider starts disabled, so the pipe can't be picked up until something enables it. The
  // tests do that themselves.
  v[2] = R"({"name": "Pipe", "position": [25, 0.5, 25], "components": [{"type": "BoxCollider", "enabled": false},
    {"type": "VanPipe", "HandPos": [0, -0.2, 0.1], "HandRot": [90, 0, 0], "PPos": [2, 0, 3.5], "PRot": [0, 45, 0],
     "Hand": "/Worker/Hand", "PlaceDetector": "/PlaceDetector", "Water": "/Water"}]})";
  // This piece has a carried pose but no placed one, because it takes the pose of the place it
  // touches.
  v[3] = R"({"name": "Pipe", "position": [-10, 1.5, 5], "components": [{"type": "BoxCollider"}, {"type": "LoaderPipe",
    "MPos": [0, -2.5, 0.5], "MRot": [0, 0, 90], "Detector": "/Detector", "PickerCam": "/PickerCam", "AnimCam": "/AnimCam"}]})";
  // Marker is deliberately the first child: after the pick-up it must be gone, with Body moved up
  // to index 0.
  v[4] = R"({"name": "Hydrant", "position": [8, 0, -4], "components": [{"type": "BoxCollider"}, {"type": "HydrantPick",
    "HPos": [0, -1.2, 0], "HRot": [0, 180, 0], "Indicator": "/HydrantIndicator"}],
    "children": [{"name": "Marker"}, {"name": "Body"}, {"name": "Cap"}]})";
  // Only P1 can be touched at first. Each pipe names the next one, whose collider is enabled when
  // the pipe before it is set down, and isLast marks the one that ends the level. The LPos values
  // differ in z because all three end up in the same bed.
  v[6] = R"({"name": "P1", "position": [0, 0, 10], "components": [{"type": "BoxCollider"},
      {"type": "PipeLoading", "LPos": [0, 0.5, -1], "LRot": [0, 0, 90], "next": "/Levels/Level 7/P2"}]},
    {"name": "P2", "position": [0, 0, 12], "components": [{"type": "BoxCollider", "enabled": false},
      {"type": "PipeLoading", "LPos": [0, 0.5, 0], "LRot": [0, 0, 90], "next": "/Levels/Level 7/P3"}]},
    {"name": "P3", "position": [0, 0, 14], "components": [{"type": "BoxCollider", "enabled": false},
      {"type": "PipeLoading", "LPos": [0, 0.5, 1], "LRot": [0, 0, 90], "isLast": true}]})";
  // All three share one LPos, since each is fitted into a slot of its own. The scale of 2 makes
  // the reset to 1 visible.
  v[8] = R"({"name": "P1", "position": [-10, 1.5, 5], "scale": [2, 2, 2], "components": [{"type": "BoxCollider"},
      {"type": "PipeUnloading", "LPos": [0, -0.5, 0], "LRot": [0, 90, 0], "next": "/Levels/Level 9/P2",
       "NextIndicator": "/Indicator2"}]},
    {"name": "P2", "position": [-10, 1.5, 6], "scale": [2, 2, 2], "components": [{"type": "BoxCollider", "enabled": false},
      {"type": "PipeUnloading", "LPos": [0, -0.5, 0], "LRot": [0, 90, 0], "next": "/Levels/Level 9/P3",
       "NextIndicator": "/Indicator3"}]},
    {"name": "P3", "position": [-10, 1.5, 7], "scale": [2, 2, 2], "components": [{"type": "BoxCollider", "enabled": false},
      {"type": "PipeUnloading", "LPos": [0, -0.5, 0], "LRot": [0, 90, 0], "isLast": true}]})";
  return v;
}

class PipePieces : public gw::test::PipelineTask {
protected:
  void play_level(int level) { play_pipeline(level, pieces(), kRoots); }
  SceneObject& piece(int level, const char* name) { return obj("/Levels/Level " + std::to_string(level) + "/" + name); }
  glm::vec3 world(SceneObject& o) { return o.transform().world_position(); }
  bool box_of(SceneObject& o) { return o.get_component<gw::BoxCollider>()->enabled(); }
  // Runs `seconds` and expects `o` to reach its pose only at the end of them.
  void expect_arrives(SceneObject& o, const glm::vec3& position, const glm::vec3& euler, double seconds) {
    // The two runs add up to `seconds` + 0.05, so a later wait counted from the arrival has to
    // subtract that 0.05. The position must match exactly once the move has ended, while the
    // angles are compared with a tolerance.
    run(seconds - 0.05);
    EXPECT_NE(o.transform().local_position(), position) << "still under way";
    run(0.1);
    EXPECT_EQ(o.transform().local_position(), position);
    expect_near(o.transform().local_euler(), euler);
  }
  void expect_completes_after(double seconds) {
    // Checks 0.1 s before and 0.1 s after the expected moment. A level that completes too early
    // fails just like one that completes too late.
    run(seconds - 0.1);
    EXPECT_FALSE(completed());
    run(0.2);
    EXPECT_TRUE(completed());
  }
};

}  // namespace

TEST_F(PipePieces, ChainPipesAreLoadedOntoTheLoaderInChainOrderAndTheLastCompletesTheLevel) {
  play_level(7);
  SceneObject* pipes[] = {&piece(7, "P1"), &piece(7, "P2"), &piece(7, "P3")};
  const glm::vec3 lpos[] = {{0, 0.5f, -1}, {0, 0.5f, 0}, {0, 0.5f, 1}};
  // P2's collider is still disabled, so this contact must do nothing. If it did, the pipes could
  // be loaded out of order.
  touch(*pipes[1], obj(kMagnet));
  EXPECT_FALSE(pipes[1]->get_component<PipeLoading>()->isPicked) << "its collider waits for the first pipe";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SceneObject& pipe = *pipes[i];
    auto& task = *pipe.get_component<PipeLoading>();
    // Noted before the contact, so the check after attaching can prove that a new parent does not
    // move the pipe in the world. The one-second move to the hanging pose starts from there.
    const glm::vec3 at = world(pipe);
    touch(pipe, obj(kMagnet));
    EXPECT_TRUE(task.isPicked);
    EXPECT_EQ(pipe.parent(), &obj(kHolder)) << "under the magnet's parent";
    expect_near(world(pipe), at);  // attached where it lay
    expect_arrives(pipe, kUnderMagnet, glm::vec3(0), 1.0);

    touch(pipe, obj(kLoaderPlace));
    EXPECT_FALSE(task.isPicked);
    EXPECT_FALSE(box_of(pipe));
    EXPECT_EQ(pipe.parent(), &obj(kBed)) << "under the loader place's parent";
    if (i < 2) {
      EXPECT_TRUE(box_of(*pipes[i + 1]));
    }
    EXPECT_EQ(drawn(kLoaderPlace), i < 2) << "the last pipe hides the place";
    // The place has to keep its collider, because the following pipes are set down on it too. Only
    // its drawing is switched off, and only by the last pipe.
    EXPECT_TRUE(box_on(kLoaderPlace));
    // The last pipe skips the arrival check, so no time has passed since its contact when the wait
    // for the level's end begins.
    if (i < 2) {
      expect_arrives(pipe, lpos[i], glm::vec3(0, 0, 90), 1.0);
      EXPECT_FALSE(completed());
    }
  }
  expect_completes_after(3.0);
  // Completing level 7 opens level 8.
  EXPECT_EQ(unlocked(), 8);
}

TEST_F(PipePieces, ChainPipesAreFittedIntoTheirOwnPlacesInTheTrenchAndTheLastCompletesTheLevel) {
  play_level(9);
  SceneObject* pipes[] = {&piece(9, "P1"), &piece(9, "P2"), &piece(9, "P3")};
  const char* slots[] = {"/Trench/Slot1", "/Trench/Slot2", "/Trench/Slot3"};
  const char* indicators[] = {"/Indicator2", "/Indicator3"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    SceneObject& pipe = *pipes[i];
    touch(pipe, obj(kMagnet));
    EXPECT_EQ(pipe.parent(), &obj(kHolder));
    expect_arrives(pipe, kUnderMagnet, glm::vec3(0), 1.0);
    touch(pipe, obj(slots[i]));
    EXPECT_FALSE(pipe.get_component<PipeUnloading>()->isPicked);
    EXPECT_FALSE(drawn(slots[i]));
    // Unlike the loader's bed, a slot takes one pipe. With its collider off it can't catch the
    // next one.
    EXPECT_FALSE(box_on(slots[i])) << "one pipe per place";
    EXPECT_FALSE(box_of(pipe));
    EXPECT_EQ(pipe.parent(), &obj(slots[i])) << "fitted into the place itself";
    EXPECT_EQ(pipe.transform().local_scale(), glm::vec3(1)) << "at once";
    // Setting a pipe down enables the next one and shows the indicator named in this pipe's
    // NextIndicator. The last pipe has neither.
    if (i < 2) {
      EXPECT_TRUE(box_of(*pipes[i + 1]));
      EXPECT_TRUE(on(indicators[i]));
      expect_arrives(pipe, {0, -0.5f, 0}, {0, 90, 0}, 1.0);
    }
  }
  // Counted from the last contact, as in the loading test, but the level ends after 5 seconds here
  // and not 3.
  expect_completes_after(5.0);
  EXPECT_EQ(unlocked(), 10);
}

TEST_F(PipePieces, ChainPipesIgnoreThePlaceUntilCarriedAndTheMagnetWhileCarried) {
  struct Case {
    int level;
    const char* place;
  };
  for (const Case& c : {Case{7, kLoaderPlace}, Case{9, "/Trench/Slot1"}}) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    SceneObject& pipe = piece(c.level, "P1");
    SceneObject* const lay = pipe.parent();
    // The pipe is not carried yet, so touching the place must neither move it nor unlock P2, or
    // the chain could be skipped without using the crane.
    touch(pipe, obj(c.place));
    run(1.1);
    EXPECT_EQ(pipe.parent(), lay);
    EXPECT_TRUE(box_of(pipe));
    EXPECT_FALSE(box_of(piece(c.level, "P2")));
    EXPECT_TRUE(box_on(c.place));

    touch(pipe, obj(kMagnet));
    run(1.1);
    // Moved away from the hanging pose on purpose: a second pick-up would bring y back from -1 to
    // -3.11, and the check below would notice.
    pipe.transform().set_local_position(glm::vec3(0, -1, 0));  // swinging on the magnet
    // A second magnet under the same holder, so the contact is a new one with the right tag and
    // only isPicked can hold the pipe back.
    touch(pipe, obj(kMagnet2));
    run(1.1);
    EXPECT_EQ(pipe.transform().local_position(), glm::vec3(0, -1, 0)) << "no second pick-up";
    EXPECT_EQ(pipe.parent(), &obj(kHolder));
  }
}

TEST_F(PipePieces, TheLevelTwoPipeHangsUnderTheMagnetAndIsLaidAtTheSiteThenThePlayerIsToldToPark) {
  play_level(2);
  SceneObject& pipe = piece(2, "Pipe");
  touch(pipe, obj(kMagnet));
  EXPECT_FALSE(box_on(kMagnet)) << "the magnet lets go of nothing else";
  EXPECT_EQ(pipe.parent(), &obj(kMagnet)) << "under the magnet itself";
  expect_arrives(pipe, {0, -1.5f, 0}, {0, 90, 0}, 1.0);

  touch(pipe, obj(kSpot));
  // These coordinates appear nowhere in the test's JSON. WorkerL2 starts at (1, 1, 1), so the
  // contact alone must have moved it.
  EXPECT_EQ(local_position("/WorkerL2"), glm::vec3(118.58f, -2.52736f, 75.412f));
  EXPECT_TRUE(on("/ExcParking"));
  EXPECT_FALSE(box_on(kSpot));
  EXPECT_FALSE(drawn(kSpot));
  // Spot's parent is Ground and Ground's parent is Site. PPos is therefore measured from Site, not
  // from the place.
  EXPECT_EQ(pipe.parent(), &obj("/Site")) << "under the place's grandparent";
  // The steps add up to 0.05, 0.15, 0.9 and 1.1 s after the contact. The scale settles within the
  // first 0.15 s, while the pose, the highlight and the message are only checked again once the
  // full second is over.
  run(0.05);
  EXPECT_NE(pipe.transform().local_scale(), glm::vec3(1));
  run(0.1);
  EXPECT_EQ(pipe.transform().local_scale(), glm::vec3(1));
  run(0.75);  // 0.9 s after the contact
  EXPECT_TRUE(on(kSpot + std::string("/Highlight")));
  EXPECT_TRUE(popups().empty());
  run(0.2);
  EXPECT_EQ(pipe.transform().local_position(), glm::vec3(3, 0.2f, 4));
  expect_near(pipe.transform().local_euler(), {0, 43.36f, 0});
  EXPECT_FALSE(on(kSpot + std::string("/Highlight")));
  EXPECT_EQ(popups(), (Popups{{"Park the excavator on highlighted place", 5}}));
  // Well past the waits that end the other levels, so a completion wrongly tied to this pipe would
  // show.
  run(5.0);
  EXPECT_FALSE(completed()) << "the hand-over chain ends level 2";
}

TEST_F(PipePieces, TheLoaderPipeIsSetDownAtThePlacesPoseReadOnContactThenTheLevelCompletes) {
  play_level(4);
  SceneObject& pipe = piece(4, "Pipe");
  touch(pipe, obj(kMagnet));
  EXPECT_EQ(pipe.parent(), &obj(kHolder));
  run(0.95);
  // The detector is what tells the player where to go next, so it must stay off until the
  // one-second move to the magnet has ended.
  EXPECT_FALSE(on("/Detector")) << "on once the pipe hangs";
  run(0.1);
  EXPECT_TRUE(on("/Detector"));
  EXPECT_EQ(pipe.transform().local_position(), glm::vec3(0, -2.5f, 0.5f));

  touch(pipe, obj(kSpot));
  EXPECT_FALSE(on("/PickerCam"));
  EXPECT_TRUE(on("/AnimCam"));
  EXPECT_FALSE(box_of(pipe));
  EXPECT_FALSE(drawn(kSpot));
  EXPECT_FALSE(box_on(kSpot));
  EXPECT_EQ(pipe.parent(), &obj("/Site/Ground"));
  // The place is moved while the pipe is still on its way. The pipe must still arrive at (2, 0, 3)
  // turned by 45 degrees, which shows that its target was stored at the contact and is not
  // followed.
  obj(kSpot).transform().set_local_position(glm::vec3(9, 9, 9));  // moved afterwards
  expect_arrives(pipe, {2, 0, 3}, {0, 45, 0}, 1.0);
  // expect_arrives() has already used 1.05 s, so taking off 0.05 puts the end of the level 4 s
  // after the contact: 1 s of moving and 3 s of waiting.
  expect_completes_after(3.0 - 0.05);
  EXPECT_EQ(unlocked(), 5);
}

TEST_F(PipePieces, TheHydrantLosesItsMarkerOnceAndIsSetIntoItsPlaceThenTheLevelCompletes) {
  play_level(5);
  SceneObject& hydrant = piece(5, "Hydrant");
  touch(hydrant, obj(kMagnet));
  EXPECT_EQ(hydrant.parent(), &obj(kHolder));
  // The hydrant is lifted in half a second, twice as fast as the pipes, so the checks stand at
  // 0.45 and 0.55 s.
  run(0.45);
  EXPECT_FALSE(on("/HydrantIndicator"));
  run(0.1);
  EXPECT_TRUE(on("/HydrantIndicator"));
  EXPECT_EQ(hydrant.transform().local_position(), glm::vec3(0, -1.2f, 0));
  expect_near(hydrant.transform().local_euler(), {0, 180, 0});
  // Three children less the Marker. The assertion must be fatal, because the next line reads child
  // 0.
  ASSERT_EQ(hydrant.child_count(), 2u);
  EXPECT_EQ(hydrant.child(0)->name(), "Body");
  // The magnet swings off and back: the pick-up repeats, the hydrant keeps its parts.
  hydrant.transform().set_local_position(glm::vec3(0));
  touch(hydrant, obj(kMagnet));
  run(0.6);
  EXPECT_EQ(hydrant.transform().local_position(), glm::vec3(0, -1.2f, 0));
  // Removing the first child on every pick-up would take Body now and leave only one.
  EXPECT_EQ(hydrant.child_count(), 2u);

  touch(hydrant, obj(kSpot));
  EXPECT_FALSE(drawn(kSpot));
  EXPECT_FALSE(box_of(hydrant));
  EXPECT_FALSE(box_on(kSpot));
  EXPECT_EQ(hydrant.parent(), &obj(kSpot)) << "into the place itself";
  // Zero position and rotation inside Spot mean that the hydrant takes over the place's own pose,
  // including its 45-degree turn.
  expect_arrives(hydrant, glm::vec3(0), glm::vec3(0), 1.0);
  // 1 s of moving and 5 s of waiting, less the 0.05 s that the arrival check ran over.
  expect_completes_after(5.0 - 0.05);
  EXPECT_EQ(unlocked(), 6);
}

TEST_F(PipePieces, TheVanPipeIsCarriedInTheWorkersHandAndLaidBesideItsPlaceThenTheLevelCompletes) {
  play_level(3);
  SceneObject& pipe = piece(3, "Pipe");
  pipe.get_component<gw::BoxCollider>()->set_enabled(true);  // as the van's doors open
  touch(pipe, obj(kWorker));
  EXPECT_EQ(pipe.parent(), &obj(kHand));
  // The Animator sits on the worker, not on the pipe, so the contact has to reach the component of
  // the object that was touched.
  EXPECT_TRUE(component<gw::Animator>(kWorker).get_bool("hold"));
  run(0.95);
  EXPECT_FALSE(on("/PlaceDetector"));
  run(0.1);
  EXPECT_TRUE(on("/PlaceDetector"));
  EXPECT_EQ(pipe.transform().local_position(), glm::vec3(0, -0.2f, 0.1f));
  expect_near(pipe.transform().local_euler(), {90, 0, 0});

  touch(pipe, obj(kSpot));
  EXPECT_FALSE(box_of(pipe));
  EXPECT_EQ(pipe.parent(), &obj("/Site/Ground")) << "beside the place";
  // The whole place is switched off, not just its renderer and collider. The pipe goes under
  // Ground for that reason too: as a child of Spot it would vanish with it.
  EXPECT_FALSE(on(kSpot));
  run(0.95);
  // The water still runs while the pipe is moving and stops as the pipe reaches its pose.
  EXPECT_TRUE(on("/Water"));
  run(0.1);
  EXPECT_FALSE(on("/Water"));
  EXPECT_EQ(pipe.transform().local_position(), glm::vec3(2, 0, 3.5f));
  expect_completes_after(3.0 - 0.05);
  EXPECT_EQ(unlocked(), 4);
}

// The four pieces without a carried flag act on every contact of their carrier or place.
TEST_F(PipePieces, PiecesWithoutACarriedFlagRepeatThePickUpAndMayBePlacedWithoutOne) {
  // `carried` is local to the carrier's side of the hierarchy and `placed` to the object named in
  // `placed_under`, so the numbers of different rows can't be compared with each other.
  struct Case {
    int level;
    const char* name;
    const char* carrier;
    const char* carrier_again;  // the level-2 pick-up switches the first magnet off
    glm::vec3 carried;
    const char* placed_under;
    glm::vec3 placed;
  };
  // In level 2 the first contact disables Magnet's collider, so the repeat needs Magnet2. The
  // other carriers keep theirs and can be touched again.
  const std::vector<Case> cases = {
      {2, "Pipe", kMagnet, kMagnet2, {0, -1.5f, 0}, "/Site", {3, 0.2f, 4}},
      {4, "Pipe", kMagnet, kMagnet, {0, -2.5f, 0.5f}, "/Site/Ground", {2, 0, 3}},
      {5, "Hydrant", kMagnet, kMagnet, {0, -1.2f, 0}, kSpot, {0, 0, 0}},
      {3, "Pipe", kWorker, kWorker, {0, -0.2f, 0.1f}, "/Site/Ground", {2, 0, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    SceneObject& p = piece(c.level, c.name);
    p.get_component<gw::BoxCollider>()->set_enabled(true);
    touch(p, obj(c.carrier));
    run(1.1);
    // Put far from every carried pose, so the piece can only be back in place if the second
    // contact started a new move.
    p.transform().set_local_position(glm::vec3(5));
    touch(p, obj(c.carrier_again));
    run(1.1);
    EXPECT_EQ(p.transform().local_position(), c.carried) << "picked up again";
    // Loading again replaces the scene, so `p` must not be used from here on. The piece is looked
    // up anew and touches the place without having been carried.
    play_level(c.level);  // afresh, and straight to the place
    SceneObject& fresh = piece(c.level, c.name);
    fresh.get_component<gw::BoxCollider>()->set_enabled(true);
    touch(fresh, obj(kSpot));
    run(1.1);
    EXPECT_EQ(fresh.parent(), &obj(c.placed_under));
    EXPECT_EQ(fresh.transform().local_position(), c.placed);
  }
}

TEST_F(PipePieces, EveryPieceIgnoresContactsOfOtherTags) {
  struct Case {
    int level;
    const char* name;
  };
  for (const Case& c :
       {Case{2, "Pipe"}, Case{3, "Pipe"}, Case{4, "Pipe"}, Case{5, "Hydrant"}, Case{7, "P1"}, Case{9, "P1"}}) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    SceneObject& p = piece(c.level, c.name);
    // Enabled for every piece, because the van pipe starts with its collider off and would
    // otherwise ignore all contacts for the wrong reason.
    p.get_component<gw::BoxCollider>()->set_enabled(true);
    SceneObject* const lay = p.parent();
    const glm::vec3 at = p.transform().local_position();
    // Compared afterwards because the hydrant would lose its Marker if any of these contacts
    // counted as a pick-up.
    const std::size_t children = p.child_count();
    for (const char* other : {"/Excavator", "/Heap", "/Van"}) touch(p, obj(other));
    // The other carriers' tags: a worker is no magnet, a magnet no worker.
    touch(p, obj(c.level == 3 ? kMagnet : kWorker));
    // Longer than any pick-up move, so a move wrongly started by one of the contacts would have
    // ended and shown itself.
    run(1.1);
    EXPECT_EQ(p.parent(), lay);
    EXPECT_EQ(p.transform().local_position(), at);
    EXPECT_TRUE(box_of(p));
    EXPECT_EQ(p.child_count(), children);
    EXPECT_TRUE(box_on(kMagnet));
    EXPECT_FALSE(on("/Detector") || on("/HydrantIndicator") || on("/PlaceDetector") || on("/ExcParking"));
  }
}

TEST_F(PipePieces, TheSiteTriggerGivesThePipeInstructionOnceWhenTheMachineArrivesInLevelTwo) {
  const std::string trigger = R"({"name": "SiteTrigger", "components": [{"type": "BoxCollider", "is_trigger": true},
    {"type": "OntriggerDestroyMe", "RuntimeInstr": "/Canvas/Popup"}]})";
  struct Case {
    int level;
    const char* machine;
    bool fires;
  };
  // The trigger fires only when both the level and the tag are right. The cases change one at a
  // time: a van or worker in level 2, then the excavator in levels 1 and 3.
  for (const Case& c : {Case{2, "/Excavator", true}, Case{2, "/Van", false}, Case{2, kWorker, false},
                        Case{1, "/Excavator", false}, Case{3, "/Excavator", false}}) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.machine);
    // No pieces are needed, since only the trigger is tested. It is added to the shared objects
    // after a comma.
    play_pipeline(c.level, {}, kRoots + "," + trigger);
    touch(c.machine, "/SiteTrigger");
    // Without protection against repeats this would add a second popup, and the comparison with a
    // list of exactly one would fail.
    touch(c.machine, "/SiteTrigger");  // a second collider of the machine in the same step
    run(0.1);
    const Popups want = c.fires ? Popups{{"Pick the Pipe and place it on it's place", 4}} : Popups{};
    EXPECT_EQ(popups(), want);
    // The trigger is removed once it has fired, and must remain after a contact that did not
    // count.
    EXPECT_EQ(exists("/SiteTrigger"), !c.fires);
  }
}

// The layout these tests play is one the scene checker accepts: what it asks of a level is
// what the components need.
TEST_F(PipePieces, TheLayoutPassesTheSceneChecker) {
  play_level(2);
  // Comparing with an empty list, and not just asking whether it is empty, makes a failure print
  // the problems themselves.
  EXPECT_EQ(gw::check_scene(engine), std::vector<std::string>{});
}
