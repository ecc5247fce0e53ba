// The machine and worker prefabs: they load without a word in the log and pass the scene
// checker, and they carry what the level scripts look for: the tags at the depth the parking
// places walk up, the working tool with its trigger, the children addressed by index, the rear
// doors, the drum, an inactive follow camera, joints that rest inside their limits and can
// reach down to their work, the diggers' rams that hold together over the joints' reach, and
// the beacon turning on the roof.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/strut.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/minimap_icon.hpp"
#include "test_support.hpp"
#include "vehicles/buildozer_control.hpp"
#include "vehicles/excavator_control.hpp"
#include "vehicles/joint_step.hpp"
#include "vehicles/magneticpicker_control.hpp"
#include "vehicles/wheel_mover.hpp"

namespace {

struct Machine {
  const char* prefab;
  const char* tag;  // carried by its solid colliders ("" for none)
  int depth;        // levels below the root a parking place walks up from them (0: no rule)
  bool tracked;
  const char* tool;      // the working tool, which carries a trigger box
  const char* tool_tag;  // what the level scripts know the tool by ("" for nothing)
};

const Machine kMachines[] = {
    {"excavator", "Excavator", 3, true, "Body/Boom/Arm/Bucket", ""},
    {"jaw_excavator", "Excavator", 3, true, "Body/Boom/Arm/Jaw", ""},
    {"planner_excavator", "Excavator", 3, true, "Body/Boom/Arm/PlannerHead", ""},
    {"drilling_excavator", "Excavator", 3, true, "Body/Boom/Arm/Drill", "Drill"},
    {"bulldozer", "Buldozer", 2, true, "Piston/PistonChild/hand", ""},
    {"magnet_crane", "Excavator", 3, false, "Body/Boom/Jib/Tip/Magnet", "Magnet"},
    {"magnet_picker", "", 0, false, "Piston/Tip/Magnet", "Magnet"},
    {"van", "Van", 2, false, "Chassis/Cargo", ""},
    {"loader", "Loader", 2, false, "Chassis/Bed/LoaderPlace", "LoaderPlace"},
    {"concrete_mixer", "Mixture", 2, false, "Chassis/Chute", ""},
    {"road_roller", "Roller", 0, false, "Chassis/DrumTrigger", "Roller"},
};

class Prefabs : public ::testing::Test {
protected:
  void SetUp() override { engine.set_assets_dir(GW_ASSETS_DIR); }
  gw::SceneObject& place(const std::string& prefab) {
    if (!engine.load_scene_json(R"({"objects": [{"prefab": ")" + prefab + R"("}]})"))
      throw std::runtime_error("prefab " + prefab + " did not load");
    return *engine.roots().front();
  }
  gw::SceneObject& at(gw::SceneObject& root, const std::string& path) {
    gw::SceneObject* o = root.find_child(path);
    if (!o) throw std::runtime_error(root.name() + " has no " + path);
    return *o;
  }
  gw::Engine engine;
};

void each_collider(gw::SceneObject& o, const std::function<void(gw::Collider&)>& f) {
  for (const auto& c : o.components())
    if (auto* col = dynamic_cast<gw::Collider*>(c.get())) f(*col);
  for (const auto& ch : o.children()) each_collider(*ch, f);
}

int depth_below(const gw::SceneObject& o, const gw::SceneObject& root) {
  int d = 0;
  for (const gw::SceneObject* at = &o; at && at != &root; at = at->parent()) ++d;
  return d;
}

}  // namespace

TEST_F(Prefabs, EveryPrefabLoadsWithoutALogLineAndPassesTheChecker) {
  std::vector<std::string> names;
  for (const Machine& m : kMachines) names.push_back(m.prefab);
  names.push_back("worker");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    gw::log::Capture log;
    place(name);
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60.0);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const auto problems = gw::check_scene(engine);
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST_F(Prefabs, EachMachineCarriesWhatTheLevelScriptsLookFor) {
  for (const Machine& m : kMachines) {
    SCOPED_TRACE(m.prefab);
    gw::SceneObject& root = place(m.prefab);

    auto* rb = root.get_component<gw::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->is_kinematic);
    EXPECT_GE(rb->mass, 1000.0f) << "a machine, not a toy";
    auto* vc = root.get_component<gw::VehicleController>();
    ASSERT_NE(vc, nullptr) << "on the root, with the body";
    EXPECT_FALSE(vc->accept_input) << "the level set-up drives one on";
    EXPECT_EQ(vc->tracked, m.tracked);
    EXPECT_NE(root.get_component<gw::MinimapIcon>(), nullptr);
    if (*m.tag) {
      EXPECT_EQ(root.tag(), m.tag);
    }

    // Every collider carrying the machine's tag is solid and sits exactly `depth` levels down,
    // so that a parking place walking up from whichever it touches finds the root.
    int tagged = 0;
    each_collider(root, [&](gw::Collider& c) {
      if (!*m.tag || !c.object().compare_tag(m.tag)) return;
      ++tagged;
      EXPECT_FALSE(c.is_trigger && !c.object().compare_tag(m.tool_tag)) << c.object().path();
      if (m.depth) {
        EXPECT_EQ(depth_below(c.object(), root), m.depth) << c.object().path();
      }
    });
    if (*m.tag) {
      EXPECT_GE(tagged, 1);
    }

    gw::SceneObject& tool = at(root, m.tool);
    auto* box = tool.get_component<gw::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->is_trigger);
    EXPECT_EQ(tool.tag(), m.tool_tag);

    auto* cam = root.get_component_in_children<gw::FollowCamera>(true);
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->object().active_self()) << "cameras start off";
    EXPECT_NE(cam->object().get_component<gw::Camera>(), nullptr);
    EXPECT_EQ(cam->target.get(), &root);
  }
}

TEST_F(Prefabs, TheChildrenTheTasksAddressByIndex) {
  struct Child {
    const char* prefab;
    const char* parent;
    std::size_t index;
    const char* name;
    bool active;
  };
  const Child children[] = {
      {"excavator", "Body/Boom/Arm/Bucket", 0, "Load", false},
      {"excavator", "Body/Boom/Arm/Bucket", 1, "Dust", false},
      {"excavator", "Body/Boom/Arm/Bucket", 2, "Load2", false},
      {"jaw_excavator", "Body/Boom/Arm/Jaw", 0, "HeldTree", false},
      {"jaw_excavator", "Body/Boom/Arm/Jaw", 1, "HeldTree8", false},
      {"jaw_excavator", "Body/Boom/Arm/Jaw", 2, "HeldTree10", false},
      {"planner_excavator", "Body/Boom/Arm/PlannerHead", 0, "Load", false},
      {"planner_excavator", "Body/Boom/Arm/PlannerHead", 1, "Dust", false},
      {"planner_excavator", "Body/Boom/Arm/PlannerHead", 2, "Tree", false},
      {"bulldozer", "Piston/PistonChild/hand", 0, "WorkerInHand", false},
      {"bulldozer", "Piston/PistonChild/hand", 1, "HandMarker", true},
  };
  for (const Child& c : children) {
    SCOPED_TRACE(std::string(c.prefab) + " " + c.parent + " child " + std::to_string(c.index));
    gw::SceneObject& root = place(c.prefab);
    gw::SceneObject* child = at(root, c.parent).child(c.index);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name(), c.name);
    EXPECT_EQ(child->active_self(), c.active);
  }
}

TEST_F(Prefabs, TheVansRearDoorsSwingOutBehindIt) {
  gw::SceneObject& van = place("van");
  // The level-3 cut-scene turns the doors to these angles.
  for (const auto& [door, yaw] : {std::pair{"Chassis/LDoor", 85.0f}, std::pair{"Chassis/RDoor", -85.0f}}) {
    SCOPED_TRACE(door);
    gw::SceneObject& d = at(van, door);
    const glm::vec3 hinge = d.transform().world_position();
    const glm::vec3 closed = at(d, "Panel").transform().world_position();
    EXPECT_LT(std::abs(closed.x), std::abs(hinge.x)) << "closed, the door spans the back";
    d.transform().set_local_euler({0, yaw, 0});
    const glm::vec3 open = at(d, "Panel").transform().world_position();
    EXPECT_LT(open.z, hinge.z - 0.4f) << "open, it stands out behind the van";
    EXPECT_NEAR(open.x, hinge.x, 0.1f) << "along its own side";
  }
}

TEST_F(Prefabs, TheMixersDrumTurnsAboutItsOwnAxis) {
  gw::SceneObject& drum = at(place("concrete_mixer"), "Chassis/Drum");
  auto* spin = drum.get_component<WheelMover>();
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(spin->Y);
  EXPECT_FALSE(spin->X || spin->Z);
  // The drum's axis runs along the truck, rising toward the back.
  const glm::vec3 axis = drum.transform().up();
  EXPECT_NEAR(axis.x, 0.0f, 1e-5f);
  EXPECT_LT(axis.z, -0.9f);
  EXPECT_GT(axis.y, 0.1f);
}

TEST_F(Prefabs, CarriedPiecesHangBelowTheMagnet) {
  // The pipe scripts hang a piece at (-0.24, -3.11, 0) under the magnet's parent.
  for (const char* prefab : {"magnet_crane", "magnet_picker"}) {
    SCOPED_TRACE(prefab);
    gw::SceneObject& root = place(prefab);
    gw::SceneObject* magnet = nullptr;
    for (const char* path : {"Body/Boom/Jib/Tip/Magnet", "Piston/Tip/Magnet"})
      if (!magnet) magnet = root.find_child(path);
    ASSERT_NE(magnet, nullptr);
    const glm::mat4 parent = magnet->parent()->transform().world_matrix();
    const glm::vec3 piece = glm::vec3(parent * glm::vec4(-0.24f, -3.11f, 0.0f, 1.0f));
    const glm::vec3 m = magnet->transform().world_position();
    EXPECT_LT(piece.y, m.y - 0.2f) << "under the magnet's face";
    EXPECT_LT(glm::length(glm::vec2(piece.x - m.x, piece.z - m.z)), 0.5f) << "right under it";
  }
}

TEST_F(Prefabs, JointsRestInsideTheirLimitsAndReachTheirWork) {
  // Resting strictly inside the limits, every joint can move both ways from the start.
  auto inside = [](float v, float lo, float hi, const char* what) {
    EXPECT_GT(v, lo) << what;
    EXPECT_LT(v, hi) << what;
  };
  for (const char* prefab : {"excavator", "jaw_excavator", "planner_excavator", "drilling_excavator", "magnet_crane"}) {
    SCOPED_TRACE(prefab);
    gw::SceneObject& root = place(prefab);
    auto* ec = root.get_component<ExcavatorControl>();
    ASSERT_NE(ec, nullptr);
    inside(joint::wrapped(ec->body->transform().local_euler().y), ec->minBody, ec->maxBody, "swing");
    inside(joint::wrapped(ec->lBow->transform().local_euler().x), ec->minLBow, ec->maxLBow, "boom");
    inside(joint::wrapped(ec->arm->transform().local_euler().x), ec->minArm, ec->maxArm, "arm");
    EXPECT_GT(glm::length(ec->value), 0.0f);
    EXPECT_GT(glm::length(ec->bodyvalue), 0.0f);
    // Boom and arm let all the way down: the tool reaches the ground in front of the machine
    // (a magnet gets low enough to take a pipe lying there).
    ec->lBow->transform().set_local_euler({ec->maxLBow, 0, 0});
    ec->arm->transform().set_local_euler({ec->maxArm, 0, 0});
    const glm::vec3 tool = ec->hand->transform().world_position();
    EXPECT_LT(tool.y, ec->hand->compare_tag("Magnet") ? 1.5f : 0.3f);
    EXPECT_GT(tool.z, 2.0f);
  }
  {
    SCOPED_TRACE("bulldozer");
    auto* bc = place("bulldozer").get_component<BuildozerControl>();
    ASSERT_NE(bc, nullptr);
    EXPECT_GE(bc->Piston->transform().local_euler().x, bc->minPiston);  // the raw angle: 0 may be a limit
    EXPECT_LT(bc->Piston->transform().local_euler().x, bc->maxPiston);
    inside(bc->PistonChild->transform().local_position().y, bc->minPistonPos, bc->maxPistonPos, "rod");
    inside(joint::wrapped(bc->hand->transform().local_euler().x), bc->minHand, bc->maxHand, "hand");
    EXPECT_LT(bc->minPiston, bc->maxPiston);
  }
  {
    SCOPED_TRACE("magnet_picker");
    auto* mc = place("magnet_picker").get_component<MagneticpickerControl>();
    ASSERT_NE(mc, nullptr);
    inside(mc->Piston->transform().local_euler().x, mc->minPiston, mc->maxPiston, "arm");
    mc->Piston->transform().set_local_euler({mc->maxPiston, 0, 0});
    EXPECT_LT(mc->Piston->find_child("Tip/Magnet")->transform().world_position().y, 1.5f);
  }
}

TEST_F(Prefabs, TheRamsOfTheDiggersHoldTogetherOverTheJointsReach) {
  // Each ram: where its strut sits, its barrel and rod, and the joint that works it with that
  // joint's limits (as the machine's control sets them).
  struct Ram {
    const char* holder;
    const char* name;
    const char* joint;
    float min, max;
  };
  struct Digger {
    const char* prefab;
    const char* head;
  };
  const Digger diggers[] = {{"excavator", "Body/Boom/Arm/Bucket"},
                            {"jaw_excavator", "Body/Boom/Arm/Jaw"},
                            {"planner_excavator", "Body/Boom/Arm/PlannerHead"},
                            {"drilling_excavator", "Body/Boom/Arm/Drill"}};
  for (const Digger& d : diggers) {
    gw::SceneObject& root = place(d.prefab);
    auto* control = root.get_component<ExcavatorControl>();
    ASSERT_NE(control, nullptr);
    const Ram rams[] = {{"Body", "Boom", "Body/Boom", control->minLBow, control->maxLBow},
                        {"Body/Boom", "Arm", "Body/Boom/Arm", control->minArm, control->maxArm},
                        {"Body/Boom/Arm", "Bucket", d.head, control->minHand, control->maxHand}};
    for (const Ram& r : rams) {
      gw::Strut* barrel = nullptr;
      gw::Strut* rod = nullptr;
      for (gw::Strut* s : at(root, r.holder).get_components<gw::Strut>()) {
        if (s->part.get() == &at(root, std::string(r.holder) + "/" + r.name + "Barrel")) barrel = s;
        if (s->part.get() == &at(root, std::string(r.holder) + "/" + r.name + "Rod")) rod = s;
      }
      ASSERT_TRUE(barrel && rod) << d.prefab << " " << r.name;
      gw::Transform& joint = at(root, r.joint).transform();
      const glm::vec3 rest = joint.local_euler();
      float shortest = 1e9f, longest = 0.0f;
      for (float a : {r.min, 0.5f * (r.min + r.max), r.max}) {
        SCOPED_TRACE(std::string(d.prefab) + " " + r.name + " at " + std::to_string(a));
        joint.set_local_euler({a, rest.y, rest.z});
        engine.frame(1.0 / 60.0);
        const float span = barrel->span();
        shortest = std::min(shortest, span);
        longest = std::max(longest, span);
        EXPECT_GT(barrel->length + rod->length, span + 0.1f)
            << "the rod stays inside the barrel, " << span << " m apart";
        EXPECT_LT(barrel->length, span) << "the barrel does not poke past the rod's mount, " << span << " m apart";
        EXPECT_LT(rod->length, span) << "the rod does not poke past the barrel's mount";
        const gw::SceneObject& part = *barrel->part.get();
        EXPECT_NEAR(part.transform().local_scale().y, barrel->length, 1e-4f);
        const glm::vec3 foot_end = glm::vec3(part.transform().world_matrix() * glm::vec4(0, -0.5f, 0, 1));
        EXPECT_LT(glm::distance(foot_end, barrel->from->transform().world_position()), 1e-3f) << "on its mount";
      }
      joint.set_local_euler(rest);
      EXPECT_GT(longest - shortest, 0.3f) << d.prefab << " " << r.name << ": the ram follows its joint";
    }
  }
}

TEST_F(Prefabs, TheBeaconOnTheRoofTurnsInGameTime) {
  // The first beacon below the root, wherever the machine's roof is.
  std::function<gw::SceneObject*(gw::SceneObject&)> beacon_lens = [&](gw::SceneObject& o) -> gw::SceneObject* {
    if (o.name() == "Beacon") return o.find_child("Lens");
    for (const auto& c : o.children())
      if (gw::SceneObject* f = beacon_lens(*c)) return f;
    return nullptr;
  };
  for (const char* m : {"excavator", "drilling_excavator", "bulldozer"}) {
    SCOPED_TRACE(m);
    gw::SceneObject* lens = beacon_lens(place(m));
    ASSERT_NE(lens, nullptr);
    EXPECT_GT(lens->transform().world_position().y, 2.0f) << "on top";
    engine.frame(1.0 / 60.0);
    const float a0 = lens->transform().local_euler().y;
    gw::test::run_for(engine, 0.2);
    // A turn in 0.8 s: a quarter turn in 0.2 s.
    EXPECT_NEAR(gw::Transform::wrap360(lens->transform().local_euler().y - a0), 90.0f, 8.0f);
    engine.time().set_time_scale(0.0f);
    const float held = lens->transform().local_euler().y;
    gw::test::run_for(engine, 0.2);
    EXPECT_FLOAT_EQ(lens->transform().local_euler().y, held) << "a paused game holds it";
    engine.time().set_time_scale(1.0f);
  }
}
