// The hand-over chain of pipeline levels 1 and 2: the excavator's parking place puts the worker
// on foot, the bulldozer's hand takes the worker and makes the bulldozer drivable, the
// bulldozer's parking place plays the cut-scene and shows the work button, and the work button
// stops the water; 3 s later the level is complete. Each step's switches are read in order
// through probes on the switched objects.
#include "tasks/pipeline/buldozer_hand_mechanim.hpp"
#include "tasks/pipeline/buldozer_worker.hpp"
#include "tasks/pipeline/parking.hpp"

#include <functional>
#include <string>
#include <vector>

#include "pipeline_task_fixture.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/log.hpp"

namespace {

using Switches = std::vector<std::string>;
using Popups = std::vector<std::pair<std::string, int>>;

const char* const kExcavator = "/Machines/Excavator";
// The excavator is this collider's third parent: Boom, Body, Excavator. Its parking place finds
// the machine by that depth, so moving the hull in the layout changes what gets parked.
const char* const kExcHull = "/Machines/Excavator/Body/Boom/Hull";
const char* const kBucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
const char* const kMagnet = "/Machines/Excavator/Body/Boom/Arm/Magnet";
const char* const kBuldozer = "/Machines/Buldozer";
// The bulldozer is this collider's second parent: Frame, Buldozer. That is one level less than for
// the excavator's hull.
const char* const kBulHull = "/Machines/Buldozer/Frame/Hull";
const char* const kPivot = "/Machines/Buldozer/Pivot";
const char* const kPiston = "/Machines/Buldozer/Pivot/Piston";
const char* const kHand = "/Machines/Buldozer/Pivot/Hand";
const char* const kWorkerInHand = "/Machines/Buldozer/Pivot/Hand/WorkerInHand";
const char* const kWorker = "/Worker";
const char* const kExcParking = "/Places/ExcParking";
const char* const kBulParking = "/Places/BulParking";
const char* const kBulParkingL2 = "/Places/BulParkingL2";

// Popups are compared letter by letter, so this text may change only together with the
// component's.
const char* const kGoToHand = "Go near the buldozer hand and stand in it's hand";

// The parked poses. The excavator's numbers and the bulldozer's rotation are written out again in
// the scene text below, so both places must change together; the bulldozer's positions are passed
// into it.
const glm::vec3 kExcPos(118.0f, -2.2f, 80.0f);
const glm::vec3 kExcRot(0.0f, 90.0f, 0.0f);
const glm::vec3 kBulPos(146.6f, -2.2f, 129.0f);
const glm::vec3 kBulRot(0.0f, 1.83f, 0.0f);
const glm::vec3 kBulPosL2(122.5f, -2.2f, 69.7f);

// A probe writes a line such as "on Water" or "off Water" when its object is switched, which lets
// the tests check the order of switches and not just the final state. This string must stay above
// kRoots: globals in one file are initialised in order of declaration, and kRoots is built from
// it.
const std::string kProbe = R"({"type": "SwitchProbe"})";
// An object with a probe, on or off at the start. Further components are passed as scene text, and
// the comma before them is written only if there are some.
std::string probed(const std::string& name, bool active, const std::string& more = "") {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [)" + kProbe +
         (more.empty() ? "" : "," + more) + "]}";
}

// A parking place for the bulldozer, off until a step or a test switches it on. The position goes
// through std::to_string with six decimals, which is enough for these values: 146.6f is written as
// 146.600006 and read back as the same float, so the tests can compare exactly.
std::string bulldozer_place(const std::string& name, const glm::vec3& pos) {
  return R"({"name": ")" + name + R"(", "active": false, "position": [40, 0, 40], "components": [)" + kProbe + R"(,
    {"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"},
    {"type": "Parking", "Pos": [)" +
         std::to_string(pos.x) + "," + std::to_string(pos.y) + "," + std::to_string(pos.z) + R"(], "Rot": [0, 1.83, 0],
     "pivot": "/Machines/Buldozer/Pivot", "piston": "/Machines/Buldozer/Pivot/Piston",
     "hand": "/Machines/Buldozer/Pivot/Hand", "AnimCam": "/Cams/AnimCam", "BuldCam": "/Cams/BuldCam",
     "WorkBtn": "/Panels/WorkBtn"}]})";
}

// The scene around the levels. Machines is offset by (5, 0, -3), so a pose written in world
// instead of local space would show up. Pivot starts turned by (10, 20, 30), so a tween meant for
// x alone must bring y and z through unchanged. The worker, both cameras after the excavator's and
// all the parking places start switched off.
const std::string kRoots =
    R"(
  {"name": "Machines", "position": [5, 0, -3], "children": [
    {"name": "Excavator", "position": [10, 0, 10], "components": [{"type": "Rigidbody"},
       {"type": "VehicleController", "accept_input": true}], "children": [
      {"name": "Body", "children": [
        {"name": "Side", "tag": "Excavator", "components": [{"type": "BoxCollider"}]},
        {"name": "Boom", "children": [
          {"name": "Hull", "tag": "Excavator", "components": [{"type": "BoxCollider"}]},
          {"name": "Arm", "children": [
            {"name": "Bucket", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "Digging",
               "GravelPlace": "/Levels/Level 1/DumpPlace", "Parking": "/Places/ExcParking",
               "RuntimeInstr": "/Canvas/Popup", "Excavator": "/Machines/Excavator"}],
             "children": [{"name": "Load", "active": false}, {"name": "Dust", "active": false}]},
            {"name": "Magnet", "tag": "Magnet", "components": [{"type": "BoxCollider", "is_trigger": true}]}]}]}]},
      {"name": "Cab", "tag": "Excavator", "components": [{"type": "BoxCollider"}]}]},
    {"name": "Buldozer", "position": [-20, 0, 30], "components": [{"type": "Rigidbody"}, {"type": "VehicleController"}],
     "children": [
      {"name": "Frame", "children": [{"name": "Hull", "tag": "Buldozer", "components": [{"type": "BoxCollider"}]}]},
      {"name": "Pivot", "rotation": [10, 20, 30], "children": [
        {"name": "Piston", "position": [0, 0.5, 0]},
        {"name": "Hand", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "BuldozerHandMechanim",
           "WorkerCam": "/Cams/WorkerCam", "Buldozer": "/Machines/Buldozer", "BuldozerCam": "/Cams/BuldCam",
           "Parking": "/Places/BulParking", "ParkingL2": "/Places/BulParkingL2", "WorkerBtns": "/Panels/WorkerCtrl",
           "VehicleControl": "/Panels/VehicleCtrl", "PlayerSurvivalCollid": "/PlayerSurvivalCollid"}],
         "children": [)" +
    probed("WorkerInHand", false, R"({"type": "BuldozerWorker", "Water": "/Water"}, {"type": "Animator"})") + "," +
    probed("HandMarker", true) + R"(]}]}]}]},
  {"name": "Worker", "tag": "Player", "active": false, "components": [{"type": "SwitchProbe"}, {"type": "BoxCollider"}]},
  {"name": "Stray", "tag": "Van", "components": [{"type": "BoxCollider"}]},
  {"name": "Walker", "tag": "Player", "components": [{"type": "BoxCollider"}]},
  {"name": "Cams", "children": [)" +
    probed("ExcavCam", true) + "," + probed("WorkerCam", false) + "," + probed("BuldCam", false) + "," +
    probed("AnimCam", false) + R"(]},
  {"name": "Panels", "children": [)" +
    probed("ExcCtrl", true) + "," + probed("VehicleCtrl", true) + "," + probed("WorkerCtrl", false) + "," +
    probed("WorkBtn", false) + R"(]},
  )" +
    probed("PlayerSurvivalCollid", false) + "," + probed("WorkerIndicator", false) + "," + probed("Water", true) + R"(,
  {"name": "Places", "children": [
    {"name": "ExcParking", "active": false, "position": [60, 0, 60], "components": [)" +
    kProbe + R"(,
      {"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"},
      {"type": "Parking", "RuntimeInstr": "/Canvas/Popup", "Pos": [118, -2.2, 80], "Rot": [0, 90, 0],
       "ExcCtrl": "/Panels/ExcCtrl", "WorkerCtrl": "/Panels/WorkerCtrl", "VehicleCtrl": "/Panels/VehicleCtrl",
       "PlayerSurvivalCollid": "/PlayerSurvivalCollid", "Worker": "/Worker", "WorkerCam": "/Cams/WorkerCam",
       "ExcavCam": "/Cams/ExcavCam", "WorkerIndicator": "/WorkerIndicator"}]},
    )" +
    bulldozer_place("BulParking", kBulPos) + "," + bulldozer_place("BulParkingL2", kBulPosL2) + "]}";

// Level 1's dig site and level 2's pipe, site trigger and trench.
std::vector<std::string> levels() {
  // Entry 0 is level 1. Levels 3 to 10 stay empty, so a test that plays level 3, 4 or 7 has just
  // the shared objects of kRoots to work with.
  std::vector<std::string> v(10);
  // The name has to stay DumpPlace, because the bucket in kRoots refers to it as /Levels/Level
  // 1/DumpPlace.
  v[0] = R"({"name": "DumpPlace", "tag": "GravelPlace", "active": false,
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}],
      "children": [{"name": "Heap"}]},
    {"name": "Spot", "tag": "DigArea", "components": [{"type": "BoxCollider", "is_trigger": true}]})";
  v[1] = R"({"name": "SiteTrigger", "components": [{"type": "BoxCollider", "is_trigger": true},
      {"type": "OntriggerDestroyMe", "RuntimeInstr": "/Canvas/Popup"}]},
    {"name": "Pipe", "components": [{"type": "BoxCollider"}, {"type": "PipeMechanismL2",
      "Mpos": [0, -1, 0], "MRot": [0, 90, 0], "PPos": [3, 0, 4], "PRot": [0, 43, 0], "Worker": "/Worker",
      "ExcParking": "/Places/ExcParking", "RuntimeInstr": "/Canvas/Popup"}]},
    {"name": "Trench", "children": [{"name": "Ground", "children": [{"name": "PipePlace", "tag": "PipePlace",
      "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}],
      "children": [{"name": "Highlight"}]}]}]})";
  return v;
}

// Lets each test enter the chain at the step it is about: play_level() sets the scene up, and
// switch_on() or park_excavator() stands in for the steps before. One test further down plays the
// chain through without such shortcuts.
class HandOver : public gw::test::PipelineTask {
protected:
  void play_level(int level) {
    play_pipeline(level, levels(), kRoots);
    // Throws away the switches logged during start-up, so a test reads only what it causes itself.
    take_switches();
  }
  // Step 3 of the chain: the parking place is on and the excavator drives in.
  void park_excavator() {
    // The place starts switched off, and it must be on before the hull can set it off.
    switch_on(kExcParking);
    touch(kExcHull, kExcParking);
  }
  const char* bulldozer_place() { return Preferences::Instance().Level() == 2 ? kBulParkingL2 : kBulParking; }
};

}  // namespace

TEST_F(HandOver, ParkingTheExcavatorPutsTheWorkerOnFoot) {
  // Level 7 stands for a level without a special case: like level 2 it must leave
  // PlayerSurvivalCollid alone.
  for (int level : {1, 2, 7}) {
    SCOPED_TRACE(level);
    play_level(level);
    switch_on(kExcParking);
    // Drops the "on ExcParking" that the line above has just logged, so the list begins with the
    // contact.
    take_switches();
    touch(kExcHull, kExcParking);
    // Compared as a list, so the order counts as well as the names. The level 1 entry belongs
    // between the worker's camera and the worker, which is why the last two are added afterwards.
    Switches want = {"off ExcavCam", "off ExcCtrl", "off VehicleCtrl", "on WorkerCtrl", "on WorkerCam"};
    if (level == 1) want.push_back("on PlayerSurvivalCollid");  // only while the worker walks in level 1
    want.insert(want.end(), {"on Worker", "on WorkerIndicator"});
    EXPECT_EQ(take_switches(), want);
    EXPECT_FALSE(drives(kExcavator));
    EXPECT_TRUE(frozen(kExcavator));
    EXPECT_EQ(local_position(kExcavator), kExcPos);
    EXPECT_EQ(local_euler(kExcavator), kExcRot);
    // The place loses its renderer and its box but stays switched on: its probe would otherwise
    // have added "off ExcParking" to the list.
    EXPECT_FALSE(drawn(kExcParking));
    EXPECT_FALSE(box_on(kExcParking));
    EXPECT_EQ(popups(), (Popups{{kGoToHand, 6}}));
  }
}

TEST_F(HandOver, APlaceParksOnlyAMachineWhoseRootIsWhereTheSceneSaysAndOnlyOnce) {
  play_level(1);
  switch_on(kExcParking);
  switch_on(kBulParking);
  take_switches();
  // Noted so that a wrong contact that parks the machine anyway is seen as a move.
  const glm::vec3 excavator_at = local_position(kExcavator);
  // Not a machine; a machine's collider one level below its root; one two levels below, whose
  // third parent is the folder of machines.
  for (const char* wrong : {"/Stray", "/Walker", "/Machines/Excavator/Cab", "/Machines/Excavator/Body/Side"}) {
    SCOPED_TRACE(wrong);
    touch(wrong, kExcParking);
    EXPECT_TRUE(box_on(kExcParking));
    EXPECT_TRUE(drawn(kExcParking));
    EXPECT_TRUE(drives(kExcavator));
    EXPECT_FALSE(frozen(kExcavator));
    EXPECT_EQ(local_position(kExcavator), excavator_at);
    // For the collider two levels down, the third parent is this folder; parking it would move
    // every machine at once.
    EXPECT_EQ(world_position("/Machines"), glm::vec3(5, 0, -3));
    EXPECT_TRUE(take_switches().empty());
    EXPECT_TRUE(popups().empty());
  }
  touch(kExcHull, kExcParking);
  EXPECT_EQ(popups().size(), 1u);
  take_switches();
  // The place is spent: neither the excavator again nor the bulldozer parks here.
  obj(kExcavator).transform().set_local_position(glm::vec3(1, 2, 3));
  // The excavator has been moved away by hand first, so a second parking would be seen as a jump
  // back to the parked position.
  touch(kExcHull, kExcParking);
  // The bulldozer's hull on the excavator's place must do nothing either.
  touch(kBulHull, kExcParking);
  EXPECT_EQ(local_position(kExcavator), glm::vec3(1, 2, 3));
  EXPECT_FALSE(frozen(kBuldozer));
  EXPECT_TRUE(take_switches().empty());
  EXPECT_EQ(popups().size(), 1u);
}

TEST_F(HandOver, TheWorkerInTheHandMakesTheBulldozerDrivable) {
  // The part of the sequence that every level shares. HandMarker is the other child of the hand,
  // and it goes off as the figure beside it comes on.
  const Switches head = {"off WorkerCtrl", "on VehicleCtrl", "off Worker", "on WorkerInHand",
                         "off HandMarker", "off WorkerCam",  "on BuldCam"};
  struct Case {
    int level;
    Switches then;
  };
  // What follows depends on the level: level 1 opens the common parking place and takes away the
  // collider that was on while the worker walked, level 2 opens its own place, and level 3 opens
  // none.
  for (const Case& c :
       {Case{1, {"on BulParking", "off PlayerSurvivalCollid"}}, Case{2, {"on BulParkingL2"}}, Case{3, {}}}) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    // The worker is off until the excavator is parked, so this step has to come before the worker
    // can touch the hand.
    park_excavator();
    take_switches();
    // Stray has a collider like the worker but another tag, so contact alone must not be enough.
    touch("/Stray", kHand);
    EXPECT_TRUE(take_switches().empty()) << "only the worker steps into the hand";
    EXPECT_FALSE(drives(kBuldozer));
    touch(kWorker, kHand);
    Switches want = head;
    want.insert(want.end(), c.then.begin(), c.then.end());
    EXPECT_EQ(take_switches(), want);
    EXPECT_TRUE(drives(kBuldozer));
  }
}

TEST_F(HandOver, TheBulldozersCutScenePlaysItsTweensOneAfterAnotherThenShowsTheWorkButton) {
  struct Shot {
    // One tween of the cut-scene: the object it moves, whether it changes rotation or position,
    // and the exact local value it ends on.
    const char* path;
    bool rotation;
    glm::vec3 to;
    double ends;  // s after the bulldozer's contact
  };
  struct Case {
    int level;
    const char* place;
    glm::vec3 parked;
    std::vector<Shot> shots;
    std::vector<std::string> log;  // besides the switches
  };
  // Each tween takes a second and starts when the one before it ends, so level 1 is done after 2 s
  // and level 2, which turns the pivot first, after 3 s. The pivot's x goes from 10 to an angle
  // that reads back as 307.9, while its 20 and 30 stay.
  const std::vector<Case> cases = {
      {1, kBulParking, kBulPos, {{kPiston, false, {0, -0.82f, 0}, 1.0}, {kHand, true, {18.7f, 0, 0}, 2.0}}, {}},
      {2,
       kBulParkingL2,
       kBulPosL2,
       {{kPivot, true, {307.9f, 20, 30}, 1.0}, {kPiston, false, {0, -0.39f, 0}, 2.0}, {kHand, true, {34.7f, 0, 0}, 3.0}},
       {"XPos10"}},
      {4, kBulParking, kBulPos, {}, {}},  // no cut-scene: the camera switch only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    switch_on(c.place);
    switch_on("/Cams/BuldCam");  // as the hand step left it
    take_switches();
    // Only used for the level without a cut-scene, where the piston and the hand must still be at
    // these values at the end.
    const glm::vec3 piston_at = local_position(kPiston);
    const glm::vec3 hand_at = local_euler(kHand);
    touch(kBulHull, c.place);
    std::vector<std::string> other_lines;
    Switches switches;
    // Sorts the log in two: lines that begin with "on " or "off " come from the probes, the rest
    // are the components' own messages. The conditional picks the list that the line is added to.
    for (const std::string& line : take_log())
      (line.rfind("on ", 0) == 0 || line.rfind("off ", 0) == 0 ? switches : other_lines).push_back(line);
    EXPECT_EQ(switches, (Switches{"off BuldCam", "on AnimCam"}));
    EXPECT_EQ(other_lines, c.log);
    EXPECT_FALSE(drives(kBuldozer));
    EXPECT_TRUE(frozen(kBuldozer));
    EXPECT_EQ(local_position(kBuldozer), c.parked);
    EXPECT_EQ(local_euler(kBuldozer), kBulRot);
    EXPECT_FALSE(box_on(c.place));
    // Seconds since the contact. It is carried from shot to shot so that each run covers only the
    // time still missing.
    double now = 0;
    for (const Shot& s : c.shots) {
      SCOPED_TRACE(s.path);
      // Stops 0.05 s before the tween ends. In level 2 the first run is 0.95 s; after the 0.1 s
      // below the clock is at 1.05, so the second run is 2.0 - 0.05 - 1.05 = 0.9 s.
      run(s.ends - 0.05 - now);
      const glm::vec3 before = s.rotation ? local_euler(s.path) : local_position(s.path);
      EXPECT_NE(before, s.to) << "still under way";
      run(0.1);
      now = s.ends + 0.05;
      EXPECT_EQ(s.rotation ? local_euler(s.path) : local_position(s.path), s.to);
      // The addresses are equal only for the last shot, which works because s refers into c.shots
      // and is no copy. The button must be off after every earlier tween and on after the last.
      EXPECT_EQ(on("/Panels/WorkBtn"), &s == &c.shots.back());
    }
    // Long enough to show that the button stays once it is there, and that it does not turn up
    // late in the level without a cut-scene.
    run(4.0);
    EXPECT_EQ(on("/Panels/WorkBtn"), !c.shots.empty());
    if (c.shots.empty()) {
      EXPECT_EQ(local_position(kPiston), piston_at);
      EXPECT_EQ(local_euler(kHand), hand_at);
    }
  }
}

TEST_F(HandOver, TheWorkButtonHammersThenTheWaterStopsAndThreeSecondsLaterTheLevelCompletes) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    play_level(level);
    switch_on(kWorkerInHand);  // the figure starts and takes its animator
    auto& worker = component<BuldozerWorker>(kWorkerInHand);
    // The press fires a trigger on this animator, so the test stops here if the figure has not
    // found one.
    ASSERT_TRUE(worker.anim);
    // Called by name, as a button in the scene does it; the assertion fails if no such method is
    // found.
    ASSERT_TRUE(worker.call("work"));  // as the button does
    EXPECT_TRUE(fired(kWorkerInHand, "HitHammer"));
    // 2.95 s and 3.05 s after the press bracket the water going off at 3 s.
    run(2.95);
    EXPECT_TRUE(on("/Water"));
    run(0.1);
    EXPECT_FALSE(on("/Water"));
    run(2.9);  // 5.95 s after the press
    EXPECT_FALSE(completed());
    // 6.05 s after the press: 3 s until the water stops and 3 s more until the level completes.
    run(0.1);
    EXPECT_TRUE(completed());
    EXPECT_EQ(unlocked(), level + 1);
    worker.work();  // the button stays: every press hammers again
    EXPECT_TRUE(fired(kWorkerInHand, "HitHammer"));
    // Longer than the 6 s from a press to completion, so the second press has had time to run its
    // course, and the completion must still be logged just once.
    run(6.5);
    EXPECT_EQ(log.count("Level Complete Fun"), 1);
  }
}

// The whole of levels 1 and 2, from the first task to level complete.
TEST_F(HandOver, LevelsOneAndTwoPlayFromTheirFirstTaskToLevelComplete) {
  struct Case {
    int level;
    std::function<void()> first_task;  // ends with the excavator's parking place on
    Popups popups;
    double cut_scene;
    const char* bulldozer_place;
  };
  // Popups are listed in the order they appear over the whole level. Both levels share the last
  // two, and the bulldozer's steps add none.
  const std::vector<Case> cases = {
      {1,
       [this] {
         // The dump place starts switched off, so time has to pass after the dig before the bucket
         // can touch it.
         touch(kBucket, "/Levels/Level 1/Spot");
         run(1.1);
         touch(kBucket, "/Levels/Level 1/DumpPlace");
         run(3.1);
       },
       {{"Unload the mud on highlighted place", 5}, {"Park the excavator on highlighted place", 5}, {kGoToHand, 6}},
       2.0,
       kBulParking},
      {2,
       [this] {
         touch(kExcHull, "/Levels/Level 2/SiteTrigger");
         touch(kMagnet, "/Levels/Level 2/Pipe");
         run(1.1);
         // The magnet has taken the pipe as its child by now, so it is found under the magnet and
         // no longer under the level.
         touch(std::string(kMagnet) + "/Pipe", "/Levels/Level 2/Trench/Ground/PipePlace");  // carried
         run(1.1);
       },
       {{"Pick the Pipe and place it on it's place", 4}, {"Park the excavator on highlighted place", 5}, {kGoToHand, 6}},
       3.0,
       kBulParkingL2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    c.first_task();
    // The first task has to open this place itself; unlike in the tests above, nothing here
    // switches it on by hand.
    ASSERT_TRUE(on(kExcParking));
    touch(kExcHull, kExcParking);
    EXPECT_EQ(on("/PlayerSurvivalCollid"), c.level == 1) << "on while the worker walks, level 1 only";
    touch(kWorker, kHand);
    EXPECT_FALSE(on("/PlayerSurvivalCollid"));
    ASSERT_TRUE(on(c.bulldozer_place));
    run(0.5);  // the drive to the place
    touch(kBulHull, c.bulldozer_place);
    // The whole cut-scene, 2 s in level 1 and 3 s in level 2, and 0.05 s more for the button to
    // appear.
    run(c.cut_scene + 0.05);
    ASSERT_TRUE(on("/Panels/WorkBtn"));
    component<BuldozerWorker>(kWorkerInHand).call("work");
    // 5.9 s and then 6.1 s after the press, either side of the 6 s to completion.
    run(5.9);
    EXPECT_FALSE(completed());
    run(0.2);
    EXPECT_TRUE(completed());
    EXPECT_FALSE(on("/Water"));
    EXPECT_EQ(popups(), c.popups);
  }
}

// The layout these tests play is one the scene checker accepts: what it asks of a level is
// what the components need.
TEST_F(HandOver, TheLayoutPassesTheSceneChecker) {
  play_level(1);
  // Compared with an empty list rather than asked for empty(), so a failure prints every problem
  // found.
  EXPECT_EQ(gw::check_scene(engine), std::vector<std::string>{});
}
