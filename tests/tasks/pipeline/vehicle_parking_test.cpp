// The parking places of the van (level 3, with the hammer cut-scene), the loader (levels 4 and
// 8) and the concrete mixer's pouring chain (level 10, ending with the road roller): poses,
// hand-over order, waits, the one-shot places, and the level endings of levels 8 and 10.
#include "tasks/pipeline/lev8_parking.hpp"
#include "tasks/pipeline/level3_parking.hpp"
#include "tasks/pipeline/level4_parking.hpp"
#include "tasks/pipeline/mixture_parking.hpp"

#include <string>
#include <vector>

#include "pipeline_task_fixture.hpp"
#include "platform/core/scene_check.hpp"

namespace {

using gw::test::expect_near;
using Switches = std::vector<std::string>;
using Popups = std::vector<std::pair<std::string, int>>;

// Contacts go through the Hull, while the pose, Rigidbody and VehicleController are read at the
// machine's root, two levels above it.
const char* const kVan = "/Fleet/Van";
const char* const kVanHull = "/Fleet/Van/Body/Hull";
const char* const kLoader = "/Fleet/Loader";
const char* const kLoaderHull = "/Fleet/Loader/Body/Hull";
const char* const kMixer = "/Fleet/Mixer";
const char* const kMixerHull = "/Fleet/Mixer/Body/Hull";
const char* const kRoller = "/Fleet/Roller";
const char* const kRollerHull = "/Fleet/Roller/Body/Hull";
const char* const kVanPlace = "/Levels/Level 3/VanPlace";
const char* const kLoaderPlace = "/Levels/Level 4/LoaderPlace";
const char* const kLev8Place = "/Levels/Level 8/Lev8Place";
const char* const kPours = "/Levels/Level 10/Pours";
const char* const kHammerWorker = "/HammerWorker";

// This must stay above kRoots: both are built at program start in the order they are defined, and
// kRoots calls probed(), which reads this string.
const std::string kProbe = R"({"type": "SwitchProbe"})";
// Builds one object with a probe on it. Extra components in `more` come without a leading comma,
// which is added here. The probe logs the bare name and not the path, so probed objects need
// distinct names to be told apart in the expected lists.
std::string probed(const std::string& name, bool active, const std::string& more = "") {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [)" + kProbe +
         (more.empty() ? "" : "," + more) + "]}";
}
// Builds a vehicle whose Hull and Cab carry the same tag at different depths, so that a place can
// be tested against the right tag on the wrong part. `position` is JSON array text, and `more`
// holds further children after the Cab, so unlike in probed() it must begin with a comma.
std::string machine(const std::string& name, const std::string& tag, const std::string& position, bool driving,
                    const std::string& more = "") {
  return R"({"name": ")" + name + R"(", "position": )" + position + R"(, "components": [{"type": "Rigidbody"},
      {"type": "VehicleController", "accept_input": )" +
         (driving ? "true" : "false") + R"(}], "children": [
    {"name": "Body", "children": [{"name": "Hull", "tag": ")" +
         tag + R"(", "components": [{"type": "BoxCollider"}]}]},
    {"name": "Cab", "tag": ")" +
         tag + R"(", "components": [{"type": "BoxCollider"}]})" + more + "]}";
}

// The vehicles sit under a folder that is neither at the origin nor unrotated.
const std::string kRoots =
    R"({"name": "Fleet", "position": [50, 0, -20], "rotation": [0, 10, 0], "children": [)" +
    machine("Van", "Van", "[5, 0, 5]", true, R"(, {"name": "LDoor"}, {"name": "RDoor"})") + "," +
    machine("Loader", "Loader", "[-5, 0, 5]", true) + "," + machine("Picker", "Picker", "[0, 0, 20]", false) + "," +
    machine("Mixer", "Mixture", "[15, 0, -5]", true) + "," + machine("Roller", "Roller", "[25, 0, -5]", false) + R"(]},
  {"name": "Worker", "tag": "Player", "active": false, "position": [1, 1, 1], "rotation": [0, 50, 0],
   "components": [{"type": "SwitchProbe"}, {"type": "BoxCollider"}]},
  {"name": "Cams", "children": [)" +
    probed("VanCam", true) + "," + probed("WorkerCam", false) + "," + probed("AnimCam", false) + "," +
    probed("LoaderCam", true) + "," + probed("PickerCam", false) + "," + probed("MixtureCam", true) + "," +
    probed("RollerCam", false) + "," + probed("CutCam", false) + R"(]},
  {"name": "Panels", "children": [)" +
    probed("VehicleCtrl", true) + "," + probed("WorkerCtrl", false) + "," + probed("HammerBtn", false) + "," +
    probed("PickerCtrl", false) + "," + probed("RollerCtrl", false) + R"(]},
  )" +
    probed("HammerWorker", false, R"({"type": "Animator"})") + "," + probed("WorkerIndicator", false) + "," +
    probed("Water", false) + "," + probed("Particles", false) + "," + probed("Surface", false) + R"(,
  {"name": "OldPipe", "components": [{"type": "Rigidbody", "is_kinematic": true}, {"type": "BoxCollider"}]},
  {"name": "NewPipe", "components": [{"type": "BoxCollider", "enabled": false}]},
  {"name": "Piles", "active": false, "components": [)" +
    kProbe + R"(, {"type": "ChildCounter",
     "AnimCam": "/Cams/CutCam", "RollerCam": "/Cams/RollerCam", "Roller": "/Fleet/Roller"}],
   "children": [
     {"name": "Pile1", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "GravelToRoller"}]},
     {"name": "Pile2", "components": [{"type": "BoxCollider", "is_trigger": true}, {"type": "GravelToRoller"}]}]})";

// Builds place n of the chain at x = 10 * n, turned by 90 degrees. An empty `next` leaves the Next
// field out altogether. The Pile must be child 0, where the component looks for it, and it starts
// at scale 0.1 so that its growth can be seen.
std::string pour(int n, bool active, bool last, const std::string& next) {
  // These fields continue the MixtureParking entry, hence the leading comma. They are added for
  // the last place alone, the one that hands over to the roller.
  const std::string roller_turn = R"(, "GravelParent": "/Piles", "Surface": "/Surface", "Roller": "/Fleet/Roller",
    "RollerCam": "/Cams/RollerCam", "Mixture": "/Fleet/Mixer", "MixtureCam": "/Cams/MixtureCam",
    "vehicleCtrls": "/Panels/VehicleCtrl", "RollerCtrls": "/Panels/RollerCtrl")";
  return R"({"name": "Pour)" + std::to_string(n) + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "position": [)" + std::to_string(10 * n) + R"(, 0, 30], "rotation": [0, 90, 0], "components": [)" +
         kProbe +
         R"(, {"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"},
     {"type": "MixtureParking", "Particles": "/Particles")" +
         (next.empty() ? "" : R"(, "Next": ")" + next + "\"") + (last ? R"(, "isLast": true)" + roller_turn : "") +
         R"(}], "children": [{"name": "Pile", "scale": [0.1, 0.1, 0.1]}]})";
}

// `pours`: how many places the mixer's chain has.
std::vector<std::string> places(int pours) {
  // The index is the level number minus one: v[2] goes under the root of level 3. Levels without a
  // place keep an empty string.
  std::vector<std::string> v(10);
  // The order of the colliders matters: touch() uses the first live one, so the van meets the box,
  // and once parking has switched the box off the worker meets the sphere.
  v[2] = R"({"name": "VanPlace", "position": [120, 0, 60], "rotation": [0, 30, 0], "components": [
      {"type": "BoxCollider", "is_trigger": true}, {"type": "SphereCollider", "is_trigger": true}, {"type": "MeshRenderer"},
      {"type": "Level3Parking", "VanCam": "/Cams/VanCam", "Worker": "/Worker", "WorkerCam": "/Cams/WorkerCam",
       "WorkerIndicator": "/WorkerIndicator", "AnimCam": "/Cams/AnimCam", "HammerWorker": "/HammerWorker",
       "Pipe": "/OldPipe", "HammerBtn": "/Panels/HammerBtn", "Water": "/Water", "fader": "/Canvas/Fader",
       "LDoor": "/Fleet/Van/LDoor", "RDoor": "/Fleet/Van/RDoor", "VanPipe": "/NewPipe", "RuntimeInstr": "/Canvas/Popup",
       "VehicleCtrls": "/Panels/VehicleCtrl", "WorkerCtrls": "/Panels/WorkerCtrl"}],
    "children": [{"name": "M0", "components": [{"type": "MeshRenderer"}]},
                 {"name": "M1", "components": [{"type": "MeshRenderer"}]}]})";
  // The place is turned by -90 degrees and the Fleet folder by 10, so a pose copied without regard
  // to the parent would not match.
  v[3] = R"({"name": "LoaderPlace", "position": [110, 0, 62], "rotation": [0, -90, 0], "components": [
      {"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"},
      {"type": "Level4Parking", "LoaderCam": "/Cams/LoaderCam", "Magnetpicker": "/Fleet/Picker",
       "MagnetPickerCam": "/Cams/PickerCam", "RuntimeInstr": "/Canvas/Popup", "pickerCtrls": "/Panels/PickerCtrl"}]})";
  // This pose differs on purpose from the fixed one that the loader is expected to take in level
  // 8.
  v[7] = R"({"name": "Lev8Place", "position": [3, 0, 3], "rotation": [0, 45, 0], "components": [
      {"type": "BoxCollider", "is_trigger": true}, {"type": "MeshRenderer"}, {"type": "Lev8Parking"}]})";
  std::string chain;
  // Just the first place starts active, and the last has isLast and no Next. With pours = 3 the
  // chain runs Pour1, Pour2, Pour3; with pours = 1, Pour1 is both the active first place and the
  // last.
  for (int n = 1; n <= pours; ++n)
    chain += (n > 1 ? "," : "") +
             pour(n, n == 1, n == pours, n < pours ? std::string(kPours) + "/Pour" + std::to_string(n + 1) : "");
  // The parent has a probe too, so the tests can see the chain go off as a whole, parent before
  // children.
  v[9] = R"({"name": "Pours", "components": [)" + kProbe + R"(], "children": [)" + chain + "]}";
  return v;
}

class VehicleParking : public gw::test::PipelineTask {
protected:
  // Loads the scene afresh, so a test may call it more than once. Switches logged while loading
  // are dropped, and the first take_switches() in a test starts from the played level.
  void play_level(int level, int pours = 3) {
    play_pipeline(level, places(pours), kRoots);
    take_switches();
  }
  // The vehicle stands at the place's world pose.
  void expect_at_place(const char* vehicle, const char* place) {
    // The comparison is in world space because the vehicles hang under a moved and turned folder,
    // where equal local values would mean a different place.
    expect_near(world_position(vehicle), world_position(place));
    const gw::Transform& v = obj(vehicle).transform();
    const gw::Transform& p = obj(place).transform();
    // Forward and up together fix the whole rotation, and they avoid comparing Euler angles, which
    // can differ for the same pose.
    expect_near(v.forward(), p.forward());
    expect_near(v.up(), p.up());
  }
  // Parking shows on both sides: the vehicle loses its input and is frozen, and the place's
  // renderer and box go off. A second collider on the place, such as the van's sphere, is not
  // looked at here.
  void expect_parked(const char* vehicle, const char* place) {
    EXPECT_FALSE(drives(vehicle));
    EXPECT_TRUE(frozen(vehicle));
    EXPECT_FALSE(drawn(place));
    EXPECT_FALSE(box_on(place));
  }
  std::string pour_at(int n) { return std::string(kPours) + "/Pour" + std::to_string(n); }
};

}  // namespace

TEST_F(VehicleParking, TheVanParksAtThePlaceAndTheWorkerGetsOffTwoSecondsLater) {
  play_level(3);
  // The scene text puts the worker at (1, 1, 1) turned by 50 degrees, so these values can only
  // come from a script that ran before any contact.
  EXPECT_EQ(local_position("/Worker"), glm::vec3(141.0726f, -2.52736f, 60.12688f)) << "placed at scene start";
  EXPECT_EQ(local_euler("/Worker"), glm::vec3(0, 0, 0));
  touch(kVanHull, kVanPlace);
  EXPECT_EQ(take_switches(), Switches{"off VehicleCtrl"});
  expect_parked(kVan, kVanPlace);
  expect_at_place(kVan, kVanPlace);
  // The two runs bracket the wait: nothing has switched at 1.95 s, everything has by 2.05 s.
  run(1.95);
  EXPECT_TRUE(take_switches().empty());
  run(0.1);
  EXPECT_EQ(take_switches(),
            (Switches{"off VanCam", "on WorkerCam", "on Worker", "on WorkerIndicator", "on WorkerCtrl"}));
  EXPECT_TRUE(popups().empty());
}

TEST_F(VehicleParking, TheWorkerStartsTheHammerCutSceneAndTheFourthPressKnocksThePipeLoose) {
  play_level(3);
  touch(kVanHull, kVanPlace);
  // The worker is inactive until the two-second hand-over, and touch() ignores inactive objects,
  // so this wait has to come before the worker's contact.
  run(2.1);
  take_switches();
  touch("/Worker", kVanPlace);  // through the place's second volume
  EXPECT_EQ(take_switches(),
            (Switches{"off Worker", "on HammerWorker", "off WorkerCam", "on AnimCam", "on HammerBtn"}));
  EXPECT_FALSE(drawn(std::string(kVanPlace) + "/M0"));
  EXPECT_FALSE(drawn(std::string(kVanPlace) + "/M1"));

  auto& place = component<Level3Parking>(kVanPlace);
  // Presses 1 to 3 fire HitHammer and raise the counter to 1, 2 and 3. Press 4 fires FlyBack
  // instead, leaves the counter at 3, frees the old pipe, hides the button and shows the water.
  // Reading a trigger with fired() consumes it, so a press cannot pass on the trigger of the one
  // before.
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(place.call("Work"));  // as the hammer button does
    const bool loosens = press == 4;
    EXPECT_EQ(fired(kHammerWorker, "HitHammer"), !loosens);
    EXPECT_EQ(fired(kHammerWorker, "FlyBack"), loosens);
    EXPECT_EQ(place.hitcounter, std::min(press, 3));
    EXPECT_EQ(component<gw::Rigidbody>("/OldPipe").is_kinematic, !loosens);
    EXPECT_EQ(on("/Panels/HammerBtn"), !loosens);
    EXPECT_EQ(on("/Water"), loosens);
  }
  // Drops the switches made by the presses, the button and the water among them, so that the later
  // check for silence covers the wait alone.
  take_switches();
  auto& fade = component<gw::Animator>("/Canvas/Fader");
  run(1.95);
  EXPECT_FALSE(fade.get_bool("FadeIN"));
  run(0.1);
  EXPECT_TRUE(fade.get_bool("FadeIN"));
  run(1.85);  // 3.95 s after the fourth press
  EXPECT_TRUE(take_switches().empty());
  run(0.1);
  EXPECT_EQ(take_switches(), (Switches{"off HammerWorker", "off AnimCam", "on WorkerCam", "on Worker"}));
  run(2.0);  // 6.05 s
  EXPECT_TRUE(fade.get_bool("FadeOut")) << "the 4-second fade reverses";
  EXPECT_FALSE(box_on("/NewPipe"));
  EXPECT_TRUE(popups().empty());
  run(1.0);  // 7.05 s
  EXPECT_TRUE(box_on("/NewPipe"));
  EXPECT_EQ(popups(), (Popups{{"Take the pipe from van", 5}}));
  run(2.9);  // 9.95 s
  EXPECT_EQ(local_euler("/Fleet/Van/LDoor"), glm::vec3(0, 0, 0));
  // A look halfway through the swing tells a gradual turn from a jump to the final angle.
  run(0.5);
  EXPECT_NE(local_euler("/Fleet/Van/LDoor"), glm::vec3(0, 0, 0)) << "swinging";
  run(0.6);  // 11.05 s
  EXPECT_EQ(local_euler("/Fleet/Van/LDoor"), glm::vec3(0, 85, 0));
  EXPECT_EQ(local_euler("/Fleet/Van/RDoor"), glm::vec3(0, 275, 0));  // -85, folded

  // The worker, back on foot where the place's volume still holds it, and the parked van inside
  // the same volume start nothing again.
  take_switches();
  // The place's box has been off since the van parked, so a contact can arrive only through the
  // sphere, which makes no difference between worker and van. The component itself has to refuse
  // both.
  touch("/Worker", kVanPlace);
  touch(kVanHull, kVanPlace);
  // Longer than the two-second hand-over, so a sequence started again by mistake would show up in
  // the switches.
  run(2.5);
  EXPECT_TRUE(take_switches().empty());
  EXPECT_FALSE(on("/Panels/HammerBtn"));
  EXPECT_TRUE(on("/Worker"));
  EXPECT_EQ(popups().size(), 1u);
}

TEST_F(VehicleParking, TheLoaderParksAtTheHouseAndThreeSecondsLaterTheMagnetPickerTakesOver) {
  play_level(4);
  touch(kLoaderHull, kLoaderPlace);
  expect_parked(kLoader, kLoaderPlace);
  expect_at_place(kLoader, kLoaderPlace);
  run(2.95);
  EXPECT_TRUE(take_switches().empty());
  // The picker starts with its input off and must stay so through the whole wait, not just until
  // the loader has parked.
  EXPECT_FALSE(drives("/Fleet/Picker"));
  EXPECT_TRUE(popups().empty());
  run(0.1);
  EXPECT_TRUE(drives("/Fleet/Picker"));
  EXPECT_EQ(take_switches(), (Switches{"off LoaderCam", "on PickerCam", "on PickerCtrl"}));
  EXPECT_EQ(popups(), (Popups{{"Pick the pipe from loader using magnet and place it between buildings", 6}}));
  run(5.0);
  EXPECT_FALSE(completed()) << "the pipe lifted off the loader ends level 4";
}

TEST_F(VehicleParking, LevelEightsLoaderIsHeldAtItsFixedPoseAndThreeSecondsLaterTheLevelCompletes) {
  play_level(8);
  touch(kLoaderHull, kLev8Place);
  expect_parked(kLoader, kLev8Place);
  // The fixed pose is local to the Fleet folder, not a world pose, and is compared exactly because
  // it is set directly.
  EXPECT_EQ(local_position(kLoader), glm::vec3(114.77f, -2.22f, 141.51f)) << "whatever the place's own pose";
  EXPECT_EQ(local_euler(kLoader), glm::vec3(0, 0, 0));
  run(2.9);
  EXPECT_FALSE(completed());
  run(0.2);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 9);
}

// For each place, wrong contacts come first and must change nothing; then the right hull parks,
// and a second contact from the same hull must do nothing more.
TEST_F(VehicleParking, EachPlaceParksOnlyItsOwnVehicleAndOnlyOnce) {
  struct Case {
    int level;
    const char* place;
    const char* vehicle;
    const char* hull;
    std::vector<const char*> wrong;  // other machines, and the right one touching from its cab
  };
  const std::vector<Case> cases = {
      {3, kVanPlace, kVan, kVanHull, {kLoaderHull, kMixerHull, "/Fleet/Van/Cab"}},
      {4, kLoaderPlace, kLoader, kLoaderHull, {kVanHull, kMixerHull, "/Fleet/Loader/Cab"}},
      {8, kLev8Place, kLoader, kLoaderHull, {kVanHull, kRollerHull, "/Fleet/Loader/Cab"}},
      {10, "/Levels/Level 10/Pours/Pour1", kMixer, kMixerHull, {kLoaderHull, kVanHull, "/Fleet/Mixer/Cab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    play_level(c.level);
    // Two levels above a Hull is its vehicle, but two levels above a Cab is the Fleet folder. A
    // place that climbed two levels from the Cab would move the whole fleet, which the vehicle's
    // local position would not show.
    const glm::vec3 folder = world_position("/Fleet");
    const glm::vec3 at = local_position(c.vehicle);
    for (const char* w : c.wrong) {
      SCOPED_TRACE(w);
      touch(w, c.place);
      EXPECT_TRUE(box_on(c.place));
      EXPECT_TRUE(drawn(c.place));
      EXPECT_EQ(local_position(c.vehicle), at);
      EXPECT_TRUE(drives(c.vehicle));
      EXPECT_EQ(world_position("/Fleet"), folder);
    }
    // Six seconds outlast the waits of two and three seconds and the five-second pour, so a wrong
    // contact that started something late is caught as well.
    run(6.0);
    EXPECT_TRUE(take_switches().empty());
    touch(c.hull, c.place);
    EXPECT_FALSE(box_on(c.place));
    run(6.0);
    take_switches();
    // Parking itself may show a pop-up, as in level 4, so the count is taken after the first
    // sequence has ended and compared later.
    const std::size_t shown = popups().size();
    // No place parks a vehicle at (7, 7, 7), so a second parking would be seen as a move away from
    // it. For levels 4, 8 and 10 the place's one collider is off by now and touch() delivers
    // nothing; the van's place still has its sphere, so there the component must ignore the
    // contact.
    obj(c.vehicle).transform().set_local_position(glm::vec3(7, 7, 7));
    touch(c.hull, c.place);
    run(6.0);
    EXPECT_EQ(local_position(c.vehicle), glm::vec3(7, 7, 7)) << "the place is spent";
    EXPECT_TRUE(take_switches().empty());
    EXPECT_EQ(popups().size(), shown);
  }
}

TEST_F(VehicleParking, TheMixerIsHeldForEachPourThenDrivesOnToTheNextPlaceAndTheLastHandsOverToTheRoller) {
  play_level(10);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::string place = pour_at(n);
    const std::string pile = place + "/Pile";
    // From the second turn on, this holds only because the pour before switched the place on.
    ASSERT_TRUE(on(place));
    touch(kMixerHull, place);
    expect_parked(kMixer, place.c_str());
    expect_at_place(kMixer, place.c_str());
    EXPECT_EQ(take_switches(), Switches{"on Particles"});
    // The scene text never sets Gravel; the component finds the pile among its own children.
    EXPECT_EQ(component<MixtureParking>(place).Gravel.get(), &obj(pile));
    run(4.95);
    EXPECT_TRUE(frozen(kMixer)) << "held through the pour";
    EXPECT_FALSE(drives(kMixer));
    // The pile is still growing shortly before the five seconds are up, and has its exact final
    // scale just after.
    EXPECT_NE(local_scale(pile), glm::vec3(0.9258012f, 2.992708f, 1.762511f));
    EXPECT_TRUE(take_switches().empty());
    run(0.1);
    EXPECT_EQ(local_scale(pile), glm::vec3(0.9258012f, 2.992708f, 1.762511f));
    // The freeze ends after every pour, the last included, but only the first two pours give the
    // mixer its input back.
    EXPECT_FALSE(frozen(kMixer));
    if (n < 3) {
      EXPECT_TRUE(drives(kMixer));
      EXPECT_EQ(take_switches(), (Switches{"off Particles", "on Pour" + std::to_string(n + 1)}));
    } else {
      EXPECT_FALSE(drives(kMixer)) << "the roller's turn";
      EXPECT_TRUE(drives(kRoller));
      // Pour1 and Pour2 appear here because used places stay active until the chain's parent goes
      // off. The order is the parent first, then the children as laid out.
      EXPECT_EQ(take_switches(), (Switches{"off Particles", "off MixtureCam", "on Piles", "on Surface", "on RollerCam",
                                           "off VehicleCtrl", "on RollerCtrl", "off Pours", "off Pour1", "off Pour2",
                                           "off Pour3"}));  // the whole chain goes off
    }
  }
  EXPECT_FALSE(completed());
}

// The log is not emptied between contact and hand-over, so the list also proves that the particles
// go on before they go off and that no Pour2 is looked for.
TEST_F(VehicleParking, AChainOfOneLastPlaceGoesStraightFromThePourToTheRoller) {
  play_level(10, 1);
  touch(kMixerHull, pour_at(1));
  run(5.05);
  EXPECT_EQ(take_switches(), (Switches{"on Particles", "off Particles", "off MixtureCam", "on Piles", "on Surface",
                                       "on RollerCam", "off VehicleCtrl", "on RollerCtrl", "off Pours", "off Pour1"}));
  EXPECT_TRUE(drives(kRoller));
  EXPECT_FALSE(drives(kMixer));
  EXPECT_FALSE(frozen(kMixer));
}

TEST_F(VehicleParking, LevelTenCompletesThreeSecondsAfterTheRollersCutScene) {
  play_level(10, 1);
  touch(kMixerHull, pour_at(1));
  run(5.1);
  // Piles starts inactive and goes on at the roller's turn; without it the contacts below would be
  // ignored.
  ASSERT_TRUE(on("/Piles"));
  touch(kRollerHull, "/Piles/Pile1");
  // The second pile is touched a second after the first, so the two pressings overlap and the
  // cut-scene has to wait for the later one.
  run(1.0);
  touch(kRollerHull, "/Piles/Pile2");
  // Pile2 still exists 1.9 s after its contact and is gone by 2.1 s, which brackets a pressing
  // time of two seconds.
  run(1.9);
  EXPECT_TRUE(exists("/Piles/Pile2")) << "still being pressed flat";
  run(0.2);
  EXPECT_FALSE(exists("/Piles/Pile2"));
  EXPECT_TRUE(on("/Cams/CutCam")) << "the roller's cut-scene";
  EXPECT_FALSE(drives(kRoller));
  run(3.9);
  EXPECT_TRUE(exists("/Piles"));
  run(0.2);
  EXPECT_FALSE(exists("/Piles")) << "the cut-scene is over";
  // The wait for completion is measured from the end of the cut-scene, when Piles disappears, and
  // not from the last pile.
  run(2.8);
  EXPECT_FALSE(completed());
  run(0.2);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 10) << "the last level opens no further one";
}

// The layout these tests play is one the scene checker accepts: what it asks of a level is
// what the components need.
TEST_F(VehicleParking, TheLayoutPassesTheSceneChecker) {
  play_level(3);
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
  // problems found.
  EXPECT_EQ(gw::check_scene(engine), std::vector<std::string>{});
}
