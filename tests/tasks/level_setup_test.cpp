// The level set-up of both titles on their real game scenes.
#include "game_test_support.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"

namespace {

class Setup : public gw::test::GameFixture {
protected:
  // Progress is stored before the scene is loaded because the level set-up reads it as the scene
  // starts; the one frame afterwards lets the set-up run. The second number stored is kept at 1 or
  // more, so level 0 is stored as 0 and 1.
  void start(const std::string& title, int level) {
    store_progress(level, level < 1 ? 1 : level);
    ASSERT_NO_FATAL_FAILURE(load(title));
    engine.frame(gw::test::kFrame);
  }
  bool on(const std::string& path) { return obj(path).active_self(); }
  // The object at this path must have a VehicleController, so this is for machines only.
  bool driven(const std::string& path) { return obj(path).get_component<gw::VehicleController>()->accept_input; }
  // Null as long as no machine has been made the map's target, which is what levels outside the
  // tables are checked for.
  gw::SceneObject* map_target() { return obj("/Minimap").get_component<gw::Minimap>()->target.get(); }
  // Every object's activity and every machine's input switch: a picture of the scene's state.
  // The ad service is the run's, not the level's: what outlives the scene, and the scene's own
  // copies of the service and the ad switch, which bow out at its first frame, are left out.
  std::string state() {
    std::string s;
    // Held in a std::function so that the lambda can call itself for the children. Parents come
    // before children, in scene order, so two loads of the same scene give the same text unless a
    // switch differs.
    std::function<void(const gw::SceneObject&)> walk = [&](const gw::SceneObject& o) {
      s += o.path() + (o.active_self() ? " on" : " off");
      if (auto* vc = o.get_component<gw::VehicleController>()) s += vc->accept_input ? " driven" : " parked";
      s += "\n";
      for (const auto& c : o.children()) walk(*c);
    };
    for (const auto& r : engine.roots())
      if (r->name() != "Levels" && !r->persistent() && r->name() != "OrvexSdk" && r->name() != "OrvexServerAds")
        walk(*r);
    return s;
  }
};

}  // namespace

TEST_F(Setup, BothGameScenesPassTheChecker) {
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    ASSERT_NO_FATAL_FAILURE(load(title));
    const auto problems = gw::check_scene(engine);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

// Samples levels from each machine's share of the career: 1 and 5 for the excavator, 6 for the
// jaws, 12 and 15 for the planner, 16 and 20 for the driller.
TEST_F(Setup, CareerModesPickTheirMachine) {
  struct Case {
    int level;
    const char* machine;
    const char* camera;
  };
  const Case cases[] = {{1, "Excavator", "ExcavatorCam"}, {5, "Excavator", "ExcavatorCam"},
                        {6, "Jaws", "JawsCam"},           {12, "Planner", "PlannerCam"},
                        {15, "Planner", "PlannerCam"},    {16, "Driller", "DrillerCam"},
                        {20, "Driller", "DrillerCam"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_NO_FATAL_FAILURE(start("career", c.level));
    for (const char* m : {"Excavator", "Jaws", "Planner", "Driller"}) {
      // All four machines are compared, not just the expected one, so a machine left on or
      // drivable beside it fails too.
      EXPECT_EQ(on(std::string("/Machines/") + m), std::string(m) == c.machine) << m;
      EXPECT_EQ(driven(std::string("/Machines/") + m), std::string(m) == c.machine) << m;
    }
    for (const char* cam : {"ExcavatorCam", "JawsCam", "PlannerCam", "DrillerCam"})
      EXPECT_EQ(on(std::string("/Cameras/") + cam), std::string(cam) == c.camera) << cam;
    EXPECT_TRUE(on("/Canvas/pnGamePlay/ExcCtrl"));
    EXPECT_TRUE(on("/Canvas/pnGamePlay/VehicleCtrl"))
        << "the career set-up leaves the driving panel as the scene has it: up";
    EXPECT_EQ(map_target(), &obj(std::string("/Machines/") + c.machine));
    // Career levels give no instruction at the start, unlike several of the pipeline levels below.
    EXPECT_TRUE(trace.of("popup").empty());
  }
}

TEST_F(Setup, LevelsOutsideTheTablesChangeNothing) {
  // 21 and 11 lie just above the highest career and pipeline levels set up in the other tests, and
  // 0 lies below the first.
  for (const auto& [title, level] : {std::pair{"career", 21}, std::pair{"career", 0}, std::pair{"pipeline", 11}}) {
    SCOPED_TRACE(std::string(title) + " " + std::to_string(level));
    ASSERT_NO_FATAL_FAILURE(load(title));
    // The picture is taken from a plain load. start() then stores the level, loads the scene
    // afresh and runs its first frame, so any switch the set-up touched shows up as a difference
    // in the text.
    const std::string before = state();
    ASSERT_NO_FATAL_FAILURE(start(title, level));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(map_target(), nullptr);
    EXPECT_TRUE(trace.of("popup").empty());
  }
}

// Level 2 moves more than one thing, so it has a test of its own: the pipe and the bulldozer are
// placed, while the machine to drive is the magnet crane.
TEST_F(Setup, PipelineLevelTwoPlacesThePipeAndTheBulldozerAndShowsItsInstruction) {
  ASSERT_NO_FATAL_FAILURE(start("pipeline", 2));
  const gw::SceneObject& pipe = obj("/Props/Lev2Pipe");
  // Compared exactly, without tolerance: the set-up assigns these numbers and nothing may move the
  // pipe in the one frame since.
  EXPECT_EQ(pipe.transform().local_position(), glm::vec3(-23.58f, 2.66f, 0.65f));
  EXPECT_EQ(pipe.transform().local_euler(), glm::vec3(0, 43.36f, 0));
  EXPECT_TRUE(pipe.get_component<gw::BoxCollider>()->enabled());
  const gw::SceneObject& dozer = obj("/Machines/Buldozer");
  EXPECT_EQ(dozer.transform().local_position(), glm::vec3(122.546f, -2.206f, 69.748f));
  EXPECT_EQ(dozer.transform().local_euler(), glm::vec3(0, 0, 0));
  // The bulldozer is only put in place here and must not take the player's input along with the
  // crane.
  EXPECT_FALSE(driven("/Machines/Buldozer"));
  EXPECT_TRUE(driven("/Machines/MobileMagnetCrane"));
  EXPECT_TRUE(on("/Cameras/MobileMagnetCraneCam"));
  EXPECT_TRUE(on("/Props/Lev2Indicator"));
  EXPECT_TRUE(on("/Canvas/pnGamePlay/VehicleCtrl"));
  EXPECT_TRUE(on("/Canvas/pnGamePlay/ExcCtrl"));
  EXPECT_EQ(map_target(), &obj("/Machines/MobileMagnetCrane"));
  // An assertion, not an expectation, because the lines below index the first popup.
  ASSERT_EQ(trace.of("popup").size(), 1u);
  EXPECT_EQ(trace.of("popup")[0]["text"], "Drive the magnet excavator to the site");
  EXPECT_EQ(trace.of("popup")[0]["seconds"], 4);
  // Four seconds of real time, paused or not.
  engine.time().set_time_scale(0);
  // With the time scale at 0, only a timer on real time can run out. The text must still be up at
  // 3.9 s and be gone by 4.1 s.
  gw::test::run_for(engine, 3.9);
  EXPECT_TRUE(obj("/Canvas/Popup/Text").active_self());
  gw::test::run_for(engine, 0.2);
  EXPECT_FALSE(obj("/Canvas/Popup/Text").active_self());
}

// Goes through all ten pipeline levels except 2, which is covered above, and then loads some of
// them again for the props they place.
TEST_F(Setup, PipelineLevelsDriveTheirMachineAndShowTheirPanels) {
  struct Case {
    int level;
    const char* machine;
    const char* camera;
    std::vector<const char*> panels;
    const char* instruction;  // empty: none
    int seconds;
  };
  const std::vector<Case> cases = {
      {1,
       "Excavator",
       "ExcavatorCam",
       {"ExcCtrl", "VehicleCtrl"},
       "Drive the excavator to the site and dig the defected place",
       8},
      {3, "Van", "VanCam", {"VehicleCtrl"}, "Drive the Van to the colonial house", 4},
      {4, "Loader", "LoaderCam", {"VehicleCtrl"}, "Drive the Loader to the colonial house", 4},
      {5, "MagnetPicker", "MagnetPickerCam", {"VehicleCtrl", "PickerCtrl"}, "Pick the hydrant and drive to the place", 6},
      {6, "Excavator", "ExcavatorCam", {"ExcCtrl", "VehicleCtrl"}, "", 0},
      {7, "MobileMagnetCrane", "MobileMagnetCraneCam", {"ExcCtrl", "VehicleCtrl"}, "", 0},
      {8, "Loader", "LoaderCam", {"VehicleCtrl"}, "", 0},
      {9, "MobileMagnetCrane", "MobileMagnetCraneCam", {"ExcCtrl", "VehicleCtrl"}, "", 0},
      {10, "Mixture", "MixtureCam", {"VehicleCtrl"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The trace keeps popups from earlier rows, so each row is judged by how many it adds rather
    // than by the total.
    const std::size_t popups_before = trace.of("popup").size();
    ASSERT_NO_FATAL_FAILURE(start("pipeline", c.level));
    // All seven machines are compared, so exactly one may take input in each level.
    for (const char* m : {"Excavator", "Buldozer", "MobileMagnetCrane", "MagnetPicker", "Van", "Loader", "Mixture"})
      EXPECT_EQ(driven(std::string("/Machines/") + m), std::string(m) == c.machine) << m;
    EXPECT_TRUE(on(std::string("/Cameras/") + c.camera));
    for (const char* p : {"ExcCtrl", "VehicleCtrl", "PickerCtrl"}) {
      // Panel names are C strings, so they are compared as text; comparing the pointers would not
      // be reliable.
      const bool want = std::find_if(c.panels.begin(), c.panels.end(),
                                     [&](const char* x) { return std::string(x) == p; }) != c.panels.end();
      EXPECT_EQ(on(std::string("/Canvas/pnGamePlay/") + p), want) << p;
    }
    EXPECT_EQ(map_target(), &obj(std::string("/Machines/") + c.machine));
    const auto popups = trace.of("popup");
    // A row with an instruction must add exactly one popup, whose text and duration are then read
    // from the end of the trace; a row without one must add none.
    if (*c.instruction) {
      ASSERT_EQ(popups.size(), popups_before + 1);
      EXPECT_EQ(popups.back()["text"], c.instruction);
      EXPECT_EQ(popups.back()["seconds"], c.seconds);
    } else {
      EXPECT_EQ(popups.size(), popups_before);
    }
  }
  // The props of levels 4, 7 and 8.
  ASSERT_NO_FATAL_FAILURE(start("pipeline", 4));
  EXPECT_TRUE(on("/Machines/Loader/Chassis/Bed/Lev4Pipe"));
  // Level 4 drives the loader but also places the magnet picker, the machine driven in level 5.
  EXPECT_EQ(obj("/Machines/MagnetPicker").transform().local_position(), glm::vec3(110.0259f, -2.159f, 60.759f));
  EXPECT_EQ(obj("/Machines/MagnetPicker").transform().local_euler(), glm::vec3(0, 270, 0));
  ASSERT_NO_FATAL_FAILURE(start("pipeline", 7));
  EXPECT_TRUE(on("/Props/Lev7Indicator"));
  ASSERT_NO_FATAL_FAILURE(start("pipeline", 8));
  EXPECT_TRUE(on("/Machines/Loader/Chassis/Bed/Lev8Pipes"));
  ASSERT_NO_FATAL_FAILURE(start("pipeline", 1));
  // Angles are read back between 0 and 360, so a tilt of -0.001 degrees shows as just below 360.
  // The expected value is written as a float subtraction because the comparison is exact.
  EXPECT_EQ(obj("/Machines/Buldozer").transform().local_euler(), glm::vec3(360.0f - 0.001f, 1.83f, 0));
}
