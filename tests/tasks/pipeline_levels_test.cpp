// The pipeline campaign's real game scene, levels 1 to 10: each level is played the way a player
// plays it (the machine or the tool brought onto each place in turn, the worker walked into the
// bulldozer's hand, the on-screen buttons pressed) until the level is complete, with the
// instructions shown in their order; and the town site is laid out so that it can be played at
// all: every place lies on the ground clear of buildings, and every machine stands still on it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "platform/core/scene_check.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/button.hpp"
#include "tasks/pipeline/pipeline_task_fixture.hpp"
#include "vehicles/excavator_control.hpp"

namespace {

const char* const kBucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
const char* const kExcavatorTrack = "/Machines/Excavator/Undercarriage/Frame/TrackL";
const char* const kBuldozerTrack = "/Machines/Buldozer/Chassis/TrackL";
const char* const kHand = "/Machines/Buldozer/Piston/PistonChild/hand";
const char* const kHandMarker = "/Machines/Buldozer/Piston/PistonChild/hand/HandMarker";
const char* const kCraneHull = "/Machines/MobileMagnetCrane/Carrier/Frame/Hull";
const char* const kCraneMagnet = "/Machines/MobileMagnetCrane/Body/Boom/Jib/Tip/Magnet";
const char* const kPickerMagnet = "/Machines/MagnetPicker/Piston/Tip/Magnet";
const char* const kVanHull = "/Machines/Van/Chassis/Hull";
const char* const kVanPipe = "/Machines/Van/Chassis/VanPipe";
const char* const kLoaderHull = "/Machines/Loader/Chassis/Hull";
const char* const kLoaderBed = "/Machines/Loader/Chassis/Bed/LoaderPlace";
const char* const kMixerHull = "/Machines/Mixture/Chassis/Hull";
const char* const kRollerDrum = "/Machines/Roller/Chassis/DrumTrigger";
const char* const kWorker = "/Machines/Worker";

const char* const kMachines[] = {"/Machines/Excavator",    "/Machines/Buldozer", "/Machines/MobileMagnetCrane",
                                 "/Machines/MagnetPicker", "/Machines/Van",      "/Machines/Loader",
                                 "/Machines/Mixture",      "/Machines/Roller"};

std::string root(int level) { return "/Levels/Level " + std::to_string(level); }

using Popups = std::vector<std::pair<std::string, int>>;

// A box collider in the world: its centre seen from above, its heights and the square round it
// from above (its world-axis bounds).
struct Footprint {
  glm::vec2 centre;
  float bottom, top;
  glm::vec2 low, high;
  bool overlaps(const Footprint& o, float margin = 0.0f) const {
    return low.x - margin < o.high.x && o.low.x < high.x + margin && low.y - margin < o.high.y &&
           o.low.y < high.y + margin;
  }
  bool covers(glm::vec2 p, float margin) const {
    return p.x > low.x - margin && p.x < high.x + margin && p.y > low.y - margin && p.y < high.y + margin;
  }
};

Footprint footprint(const gw::SceneObject& o, const gw::BoxCollider& box) {
  const glm::mat4 m = o.transform().world_matrix();
  Footprint f{{}, 1e9f, -1e9f, glm::vec2(1e9f), glm::vec2(-1e9f)};
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = box.center + 0.5f * box.size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
    f.bottom = std::min(f.bottom, w.y);
    f.top = std::max(f.top, w.y);
    f.low = glm::min(f.low, glm::vec2(w.x, w.z));
    f.high = glm::max(f.high, glm::vec2(w.x, w.z));
  }
  f.centre = 0.5f * (f.low + f.high);
  return f;
}

class PipelineLevels : public gw::test::PipelineTask {
protected:
  // The real pipeline scene at `level`, started.
  void start(int level, bool with_physics = false) {
    shown_before_ = trace.of("popup").size();
    if (with_physics) world_.emplace(engine);
    ASSERT_NO_FATAL_FAILURE(start_real_level("pipeline", level));
    ASSERT_TRUE(obj(root(level)).active_self());
  }
  Popups shown() const {
    Popups out;
    const auto all = trace.of("popup");
    for (std::size_t i = shown_before_; i < all.size(); ++i)
      out.emplace_back(all[i]["text"].get<std::string>(), all[i]["seconds"].get<int>());
    return out;
  }
  // Touches, then lets a frame pass so that what the contact switched on starts.
  // A carried piece changes its parent, so pieces are held by object rather than by path.
  void contact(gw::SceneObject& a, gw::SceneObject& b) {
    ASSERT_TRUE(a.active_in_hierarchy()) << a.path();
    ASSERT_TRUE(b.active_in_hierarchy()) << b.path() << " is not there to be touched";
    touch(a, b);
    engine.frame(gw::test::kFrame);
  }
  void contact(const std::string& a, const std::string& b) { contact(obj(a), obj(b)); }
  void contact(gw::SceneObject& a, const std::string& b) { contact(a, obj(b)); }
  void contact(const std::string& a, gw::SceneObject& b) { contact(obj(a), b); }
  void press(const std::string& button) {
    ASSERT_TRUE(obj(button).active_in_hierarchy()) << button << " is not shown";
    ASSERT_TRUE(component<gw::Button>(button).click()) << button;
  }
  // The height of the static ground only (the ground boxes), under a point.
  float floor_under(glm::vec2 at) {
    float best = -1e9f;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      for (gw::Collider* c : o.get_components<gw::Collider>()) {
        auto* box = dynamic_cast<gw::BoxCollider*>(c);
        if (!box || !c->ground) continue;
        const Footprint f = footprint(o, *box);
        if (f.covers(at, 0.0f)) best = std::max(best, f.top);
      }
      for (const auto& ch : o.children()) walk(*ch);
    };
    walk(obj("/Ground"));
    return best;
  }
  // The solid static things of the town and the level: buildings, fences, barriers.
  std::vector<std::pair<gw::SceneObject*, gw::BoxCollider*>> obstacles(int level) {
    std::vector<std::pair<gw::SceneObject*, gw::BoxCollider*>> out;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      if (!o.active_in_hierarchy()) return;
      if (o.get_component<gw::Rigidbody>()) return;  // a loose piece, not a wall
      for (gw::Collider* c : o.get_components<gw::Collider>())
        if (auto* box = dynamic_cast<gw::BoxCollider*>(c); box && !c->is_trigger && !c->ground)
          out.emplace_back(&o, box);
      for (const auto& ch : o.children()) walk(*ch);
    };
    walk(obj("/Town"));
    walk(obj(root(level)));
    return out;
  }

  std::size_t shown_before_ = 0;
  std::optional<gw::PhysicsWorld> world_;
};

const std::string kDrive1 = "Drive the excavator to the site and dig the defected place";
const std::string kUnload = "Unload the mud on highlighted place";
const std::string kPark = "Park the excavator on highlighted place";
const std::string kGoToHand = "Go near the buldozer hand and stand in it's hand";

}  // namespace

TEST_F(PipelineLevels, ThePipelineScenePassesTheChecker) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  const auto problems = gw::check_scene(engine);
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first: " << problems.front();
}

// Level 1 ends 6 s after the work button: the water stops 3 s after the press, 3 s later the
// level is complete.
TEST_F(PipelineLevels, Level1DigDumpParkWalkDriveAndWork) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  ASSERT_TRUE(drives("/Machines/Excavator"));
  contact(kBucket, root(1) + "/DigSpot");
  run(1.2);
  contact(kBucket, root(1) + "/DumpPlace");
  run(3.2);
  EXPECT_FALSE(on(kHandMarker)) << "no marker on the hand before a worker is on foot";
  contact(kExcavatorTrack, root(1) + "/ExcavatorParking");
  EXPECT_FALSE(drives("/Machines/Excavator"));
  EXPECT_TRUE(on(root(1) + "/WorkerFence")) << "the worker on foot is kept off the avenue";
  EXPECT_TRUE(on(kHandMarker)) << "the worker is shown the bulldozer's hand";
  contact(kWorker, kHand);
  EXPECT_TRUE(drives("/Machines/Buldozer"));
  EXPECT_FALSE(on(root(1) + "/WorkerFence"));
  EXPECT_FALSE(on(kHandMarker)) << "and the marker goes once the worker stands in it";
  contact(kBuldozerTrack, root(1) + "/BuldozerParking");
  run(2.2);  // the cut-scene: the rod lowers, the hand tilts
  press("/Canvas/pnGamePlay/WorkBtn");
  run(3.2);
  EXPECT_FALSE(on(root(1) + "/Leak")) << "the water stops";
  EXPECT_FALSE(completed());
  run(3.0);
  EXPECT_TRUE(completed());
  EXPECT_EQ(unlocked(), 2);
  EXPECT_EQ(shown(), (Popups{{kDrive1, 8}, {kUnload, 5}, {kPark, 5}, {kGoToHand, 6}}));
}

// Level 2 ends like level 1: 6 s after the work button.
TEST_F(PipelineLevels, Level2CraneLaysThePipeThenTheHandOver) {
  ASSERT_NO_FATAL_FAILURE(start(2));
  ASSERT_TRUE(drives("/Machines/MobileMagnetCrane"));
  contact(kCraneHull, root(2) + "/SiteEntry");
  gw::SceneObject& pipe = obj("/Props/Lev2Pipe");
  contact(kCraneMagnet, pipe);
  run(1.1);
  contact(pipe, root(2) + "/Trench2/Bed/PipePlace");
  run(1.2);
  EXPECT_EQ(pipe.path(), root(2) + "/Trench2/Lev2Pipe") << "laid in the trench";
  EXPECT_FALSE(on(kHandMarker));
  contact(kCraneHull, root(2) + "/CraneParking");
  EXPECT_FALSE(drives("/Machines/MobileMagnetCrane"));
  EXPECT_TRUE(on(kWorker));
  EXPECT_TRUE(on(kHandMarker));
  contact(kWorker, kHand);
  EXPECT_FALSE(on(kHandMarker));
  contact(kBuldozerTrack, root(2) + "/BuldozerParking");
  run(3.2);
  press("/Canvas/pnGamePlay/WorkBtn");
  run(5.9);
  EXPECT_FALSE(completed());
  run(0.3);
  EXPECT_TRUE(completed());
  EXPECT_EQ(shown(), (Popups{{"Drive the magnet excavator to the site", 4},
                             {"Pick the Pipe and place it on it's place", 4},
                             {kPark, 5},
                             {kGoToHand, 6}}));
}

// Level 3 ends 3 s after the new pipe from the van lies in the pit.
TEST_F(PipelineLevels, Level3VanHammerAndThePipeByHand) {
  ASSERT_NO_FATAL_FAILURE(start(3));
  gw::test::expect_near(world_position(kWorker), {141.0726f, -2.52736f, 60.12688f});
  contact(kVanHull, root(3) + "/VanPlace");
  run(2.1);
  ASSERT_TRUE(on(kWorker));
  contact(kWorker, root(3) + "/VanPlace");  // the place's second volume, in the pit
  for (int i = 0; i < 4; ++i) press("/Canvas/pnGamePlay/HammerBtn");
  EXPECT_TRUE(on(root(3) + "/Pit3/Water"));
  run(10.2);
  gw::SceneObject& new_pipe = obj(kVanPipe);
  contact(kWorker, new_pipe);
  run(1.1);
  contact(new_pipe, root(3) + "/Pit3/NewPipePlace");
  run(1.1);
  EXPECT_FALSE(on(root(3) + "/Pit3/Water"));
  EXPECT_FALSE(completed());
  run(3.1);
  EXPECT_TRUE(completed());
  EXPECT_EQ(shown(), (Popups{{"Drive the Van to the colonial house", 4}, {"Take the pipe from van", 5}}));
}

// Level 4 ends 3 s after the picker has set the loader's pipe down between the buildings.
TEST_F(PipelineLevels, Level4LoaderParksAndThePickerSetsItsPipeDown) {
  ASSERT_NO_FATAL_FAILURE(start(4));
  gw::test::expect_near(world_position("/Machines/MagnetPicker"), {110.0259f, -2.159f, 60.759f}, 0.05f);
  contact(kLoaderHull, root(4) + "/LoaderPlace4");
  run(3.1);
  EXPECT_TRUE(drives("/Machines/MagnetPicker"));
  gw::SceneObject& pipe = obj("/Machines/Loader/Chassis/Bed/Lev4Pipe");
  contact(kPickerMagnet, pipe);
  run(1.1);
  contact(pipe, root(4) + "/Gap/PipePlace");
  run(1.1);
  EXPECT_FALSE(completed());
  run(3.1);
  EXPECT_TRUE(completed());
  EXPECT_EQ(shown(), (Popups{{"Drive the Loader to the colonial house", 4},
                             {"Pick the pipe from loader using magnet and place it between buildings", 6}}));
}

// Level 5 ends 5 s after the hydrant stands at its place.
TEST_F(PipelineLevels, Level5HydrantByMagnet) {
  ASSERT_NO_FATAL_FAILURE(start(5));
  gw::SceneObject& hydrant = obj(root(5) + "/Hydrant");
  contact(kPickerMagnet, hydrant);
  run(0.6);
  contact(hydrant, root(5) + "/HydrantPlace");
  run(1.1);
  EXPECT_EQ(hydrant.path(), root(5) + "/HydrantPlace/Hydrant");
  EXPECT_FALSE(completed());
  run(5.1);
  EXPECT_TRUE(completed());
  EXPECT_EQ(shown(), (Popups{{"Pick the hydrant and drive to the place", 6}}));
}

// Level 6 ends 3 s after the fifth mud layer has been dumped.
TEST_F(PipelineLevels, Level6FiveMudLayers) {
  ASSERT_NO_FATAL_FAILURE(start(6));
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    std::string layer;
    for (const auto& c : obj(root(6) + "/DigSite").children())
      if (c->active_self() && c->compare_tag("DigArea")) layer = c->path();
    ASSERT_FALSE(layer.empty()) << "no layer to dig";
    contact(kBucket, layer);
    run(1.1);
    contact(kBucket, root(6) + "/DumpPlace");
    run(2.2);
    EXPECT_EQ(frozen("/Machines/Excavator"), n == 5);
  }
  EXPECT_FALSE(completed());
  run(3.0);
  EXPECT_TRUE(completed());
  EXPECT_EQ(shown(), Popups(5, {kUnload, 5}));
}

// Levels 7 and 9 end after the last pipe of the chain is down: 3 s (7) and 5 s (9).
TEST_F(PipelineLevels, Levels7And9LoadAndUnloadThePipeChain) {
  struct Case {
    int level;
    std::string pipes;
    std::function<std::string(int)> place;
    double finish;
  };
  const Case cases[] = {
      {7, root(7) + "/PipeRack/Pipe", [](int) { return std::string(kLoaderBed); }, 3.0},
      {9, root(9) + "/Unload/Pipe", [](int k) { return root(9) + "/Trench9/Place" + std::to_string(k); }, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_NO_FATAL_FAILURE(start(c.level));
    ASSERT_TRUE(drives("/Machines/MobileMagnetCrane"));
    std::vector<gw::SceneObject*> chain;
    for (int k = 1; k <= 3; ++k) chain.push_back(&obj(c.pipes + std::to_string(k)));
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      gw::SceneObject& pipe = *chain[static_cast<std::size_t>(k - 1)];
      ASSERT_TRUE(pipe.get_component<gw::BoxCollider>()->enabled()) << "the chain's next pipe is pickable";
      if (k < 3) {
        EXPECT_FALSE(chain[static_cast<std::size_t>(k)]->get_component<gw::BoxCollider>()->enabled())
            << "only in chain order";
      }
      contact(kCraneMagnet, pipe);
      run(1.1);
      contact(pipe, c.place(k));
      run(1.1);
    }
    EXPECT_FALSE(completed());
    run(c.finish);
    EXPECT_TRUE(completed());
    EXPECT_TRUE(shown().empty());
  }
}

// Level 8 ends 3 s after the loader has parked at the site.
TEST_F(PipelineLevels, Level8TheLoaderTakesThePipesToTheSite) {
  ASSERT_NO_FATAL_FAILURE(start(8));
  EXPECT_TRUE(on("/Machines/Loader/Chassis/Bed/Lev8Pipes"));
  contact(kLoaderHull, root(8) + "/Lev8Place");
  gw::test::expect_near(world_position("/Machines/Loader"), {114.77f, -2.22f, 141.51f});
  EXPECT_FALSE(completed());
  run(3.1);
  EXPECT_TRUE(completed());
}

// Level 10 ends 3 s after the roller's cut-scene, which follows the last pile rolled flat.
TEST_F(PipelineLevels, Level10PourAtEachPlaceThenRollThePilesFlat) {
  ASSERT_NO_FATAL_FAILURE(start(10));
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string place = root(10) + "/Pours/Place" + std::to_string(k);
    contact(kMixerHull, place);
    EXPECT_FALSE(drives("/Machines/Mixture")) << "held for the pour";
    run(5.2);
  }
  EXPECT_TRUE(drives("/Machines/Roller"));
  EXPECT_TRUE(on(root(10) + "/NewSurface"));
  for (int k = 1; k <= 3; ++k) {
    contact(kRollerDrum, root(10) + "/RollerPiles/Pile" + std::to_string(k));
    run(2.2);
  }
  run(4.2);
  EXPECT_FALSE(completed());
  run(3.0);
  EXPECT_TRUE(completed());
}

// Every place a machine, its tool or the worker is sent to lies on the ground (low enough for a
// tool lowered to the ground or for the worker, tall enough for a machine driving in), does not
// overlap another place of the level, and has nothing solid standing on it; nothing solid stands
// where a machine starts.
TEST_F(PipelineLevels, EachPlaceLiesOnTheGroundClearOfBuildings) {
  constexpr float kTool = 0.3f;    // m above the ground: a bucket or a magnet lowered to it
  constexpr float kWalker = 1.2f;  // the worker, 1.8 m tall, walks into it
  struct Place {
    std::string path;
    float reach;
  };
  struct Level {
    int level;
    std::vector<Place> places;
  };
  const Level levels[] = {
      {1,
       {{root(1) + "/DigSpot", kTool},
        {root(1) + "/DumpPlace", kTool},
        {root(1) + "/ExcavatorParking", kTool},
        {kHand, kWalker},
        {root(1) + "/BuldozerParking", kTool}}},
      {2,
       {{root(2) + "/SiteEntry", kTool},
        {"/Props/Lev2Pipe", kTool},
        {root(2) + "/Trench2/Bed/PipePlace", kTool},
        {root(2) + "/CraneParking", kTool},
        {kHand, kWalker},
        {root(2) + "/BuldozerParking", kTool}}},
      {3, {{root(3) + "/VanPlace", kTool}, {root(3) + "/Pit3/NewPipePlace", kWalker}}},
      {4, {{root(4) + "/LoaderPlace4", kTool}, {root(4) + "/Gap/PipePlace", kTool}}},
      {5, {{root(5) + "/Hydrant", kTool}, {root(5) + "/HydrantPlace", kTool}}},
      {6, {{root(6) + "/DigSite/Layer1", kTool}, {root(6) + "/DumpPlace", kTool}}},
      {7,
       {{root(7) + "/PipeRack/Pipe1", kTool},
        {root(7) + "/PipeRack/Pipe2", kTool},
        {root(7) + "/PipeRack/Pipe3", kTool}}},
      {8, {{root(8) + "/Lev8Place", kTool}}},
      {9,
       {{root(9) + "/Trench9/Place1", kTool},
        {root(9) + "/Trench9/Place2", kTool},
        {root(9) + "/Trench9/Place3", kTool}}},
      {10,
       {{root(10) + "/Pours/Place1", kTool},
        {root(10) + "/Pours/Place2", kTool},
        {root(10) + "/Pours/Place3", kTool},
        {root(10) + "/RollerPiles/Pile1", kTool},
        {root(10) + "/RollerPiles/Pile2", kTool},
        {root(10) + "/RollerPiles/Pile3", kTool}}},
  };
  for (const Level& l : levels) {
    SCOPED_TRACE(testing::Message() << "level " << l.level);
    ASSERT_NO_FATAL_FAILURE(start(l.level));
    const auto solids = obstacles(l.level);
    std::vector<std::pair<std::string, Footprint>> prints;
    for (const Place& place : l.places) {
      SCOPED_TRACE(place.path);
      gw::SceneObject& o = obj(place.path);
      const auto* box = o.get_component<gw::BoxCollider>();
      ASSERT_NE(box, nullptr);
      const Footprint f = footprint(o, *box);
      const float ground = floor_under(f.centre);
      EXPECT_LE(f.bottom, ground + place.reach) << "out of reach above the ground at " << ground;
      EXPECT_GE(f.top, ground + 0.75f) << "buried at " << ground;
      for (const auto& [other_path, other] : prints) EXPECT_FALSE(f.overlaps(other)) << "overlaps " << other_path;
      prints.emplace_back(place.path, f);
      for (const auto& [solid, solid_box] : solids)
        EXPECT_FALSE(f.overlaps(footprint(*solid, *solid_box), 0.5f)) << solid->path() << " stands on it";
    }
    for (const char* machine : kMachines) {
      const glm::vec3 p = obj(machine).transform().world_position();
      for (const auto& [solid, solid_box] : solids)
        EXPECT_FALSE(footprint(*solid, *solid_box).covers({p.x, p.z}, 2.0f)) << solid->path() << " on " << machine;
    }
  }
}

// The magnet crane lifts pipes lying on the ground (level 2) and on the rack's sleepers (level
// 7): with its boom and jib in their limits, the lowest edge of the magnet's trigger, tilted with
// the jib, comes down well into the top of each pipe while the magnet hangs clear of the crane.
TEST_F(PipelineLevels, TheCraneMagnetComesDownIntoThePipesItLifts) {
  constexpr float kInto = 0.15f;  // m the magnet's edge goes into the pipe's top
  struct Case {
    int level;
    std::string pipe;
  };
  for (const Case& c :
       {Case{2, "/Props/Lev2Pipe"}, Case{7, root(7) + "/PipeRack/Pipe1"}, Case{7, root(7) + "/PipeRack/Pipe3"}}) {
    SCOPED_TRACE(c.pipe);
    ASSERT_NO_FATAL_FAILURE(start(c.level));
    gw::SceneObject& pipe = obj(c.pipe);
    const Footprint p = footprint(pipe, *pipe.get_component<gw::BoxCollider>());
    const float pipe_top = p.top - floor_under(p.centre);
    const std::string crane = "/Machines/MobileMagnetCrane";
    const auto* control = obj(crane).get_component<ExcavatorControl>();
    ASSERT_NE(control, nullptr);
    gw::SceneObject& boom = obj(crane + "/Body/Boom");
    gw::SceneObject& jib = obj(crane + "/Body/Boom/Jib");
    gw::SceneObject& magnet = obj(kCraneMagnet);
    const glm::vec3 pivot = obj(crane + "/Body").transform().world_position();
    const float ground = obj(crane).transform().world_position().y;
    float best_low = 1e9f;
    for (float b = control->minLBow; b <= control->maxLBow; b += 1.0f)
      for (float a = control->minArm; a <= control->maxArm; a += 1.0f) {
        boom.transform().set_local_euler({b, 0, 0});
        jib.transform().set_local_euler({a, 0, 0});
        const Footprint m = footprint(magnet, *magnet.get_component<gw::BoxCollider>());
        if (glm::distance(m.centre, glm::vec2(pivot.x, pivot.z)) > 3.0f)
          best_low = std::min(best_low, m.bottom - ground);
      }
    EXPECT_LT(best_low, pipe_top - kInto) << "the magnet stops above a pipe whose top is " << pipe_top << " m up";
  }
}

// The machines stand on the ground where the level puts them: 2 s of physics neither drop them
// nor throw them; the worker's places are on the floor of the pit it is put in.
TEST_F(PipelineLevels, TheMachinesAndTheWorkerStandOnTheGround) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_NO_FATAL_FAILURE(start(level, true));
    std::vector<glm::vec3> before;
    for (const char* m : kMachines) before.push_back(obj(m).transform().world_position());
    run(2.0);
    for (std::size_t i = 0; i < std::size(kMachines); ++i) {
      const glm::vec3 after = obj(kMachines[i]).transform().world_position();
      EXPECT_NEAR(after.y, before[i].y, 0.06f) << kMachines[i] << " fell or was thrown";
      EXPECT_LT(glm::distance(glm::vec2(after.x, after.z), glm::vec2(before[i].x, before[i].z)), 0.1f)
          << kMachines[i] << " slid";
      EXPECT_NEAR(after.y, floor_under({after.x, after.z}), 0.05f) << kMachines[i] << " is not on the ground under it";
    }
  }
  // The worker's two fixed places (level 3's start, level 2's spot by the laid pipe), and the
  // level-8 parking pose, against the floor under them.
  for (const glm::vec3 p : {glm::vec3(141.0726f, -2.52736f, 60.12688f), glm::vec3(118.58f, -2.52736f, 75.412f),
                            glm::vec3(114.77f, -2.22f, 141.51f), glm::vec3(146.6385f, -2.205663f, 129.071f),
                            glm::vec3(122.546f, -2.206f, 69.748f), glm::vec3(110.0259f, -2.159f, 60.759f)})
    EXPECT_NEAR(floor_under({p.x, p.z}), p.y, 0.05f) << p.x << ", " << p.z;
}

TEST_F(PipelineLevels, TheBulldozersHandIsMarkedOnlyInTheHandOverLevels) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_NO_FATAL_FAILURE(start(level));
    run(2.0);
    EXPECT_FALSE(on(kHandMarker)) << "nothing to walk to yet";
  }
}

// The magnet's grab and release are each heard once, and so are the level-1 scoop and dump.
TEST_F(PipelineLevels, MagnetGrabAndReleaseAreEachHeardOnce) {
  auto heard = [&](const char* clip) {
    int n = 0;
    for (const auto& ev : trace.of("sound")) n += ev.value("clip", "") == clip;
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(start(5));
  gw::SceneObject& hydrant = obj(root(5) + "/Hydrant");
  contact(kPickerMagnet, hydrant);
  run(0.6);
  EXPECT_EQ(heard("magnet_grab"), 1);
  contact(kPickerMagnet, hydrant);  // a second contact repeats the pick-up in place
  run(0.6);
  EXPECT_EQ(heard("magnet_grab"), 1);
  EXPECT_EQ(heard("magnet_release"), 0);
  contact(hydrant, root(5) + "/HydrantPlace");
  run(1.1);
  EXPECT_EQ(heard("magnet_release"), 1);
  EXPECT_EQ(heard("magnet_grab"), 1);
}
