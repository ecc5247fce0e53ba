// The excavator career's real game scene, levels 1 to 15: each level's site is played the way a
// player plays it (the tool on a dig spot or a tree, then on the drop place, again and again)
// until the level is complete; and each site is laid out so that it can be played at all.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "platform/core/scene_check.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "tasks/earthworks/career_task_fixture.hpp"
#include "tasks/earthworks/fracture_chunk.hpp"
#include "tasks/earthworks/map_destroying_item.hpp"

namespace {

// A run of levels played alike: the machine, its tool and what the tool picks up.
struct Mode {
  int first, last;
  const char* machine;
  const char* tool;
  const char* pick_tag;
  bool carries;      // the load is taken to a drop place (else it is done with where it stands)
  bool shows_drops;  // each drop switches on one more prepared object at the drop place
};
const char* const kPlanner = "/Machines/Planner";
const char* const kHead = "/Machines/Planner/Body/Boom/Arm/PlannerHead";
const Mode kModes[] = {
    {1, 5, "/Machines/Excavator", "/Machines/Excavator/Body/Boom/Arm/Bucket", "DigArea", true, false},
    {6, 10, "/Machines/Jaws", "/Machines/Jaws/Body/Boom/Arm/Jaw", "tree", true, true},
    {11, 11, kPlanner, kHead, "DigArea", true, true},
    {12, 13, kPlanner, kHead, "tree", true, true},
    {14, 14, kPlanner, kHead, "tree", false, false},
    {15, 15, kPlanner, kHead, "tree", true, true},
};

std::string level_root(int level) { return "/Levels/Level " + std::to_string(level); }

// A trigger volume seen from above: its centre and the radius of a circle round it.
struct Footprint {
  glm::vec2 centre;
  float radius;
  float bottom, top;  // world heights
};

Footprint footprint(const gw::SceneObject& o) {
  const auto* box = o.get_component<gw::BoxCollider>();
  if (!box) throw std::runtime_error("no box collider on " + o.path());
  const glm::mat4 m = o.transform().world_matrix();
  const glm::vec3 c = glm::vec3(m * glm::vec4(box->center, 1.0f));
  const glm::vec3 half = 0.5f * box->size;
  const float sx = glm::length(glm::vec3(m[0])) * half.x;
  const float sy = glm::length(glm::vec3(m[1])) * half.y;
  const float sz = glm::length(glm::vec3(m[2])) * half.z;
  return {{c.x, c.z}, std::sqrt(sx * sx + sz * sz), c.y - sy, c.y + sy};
}

const char* const kDriller = "/Machines/Driller";
const char* const kDrill = "/Machines/Driller/Body/Boom/Arm/Drill";

// A pre-broken rock seen from above: round all its chunks.
Footprint rock_footprint(const gw::SceneObject& rock) {
  std::vector<Footprint> chunks;
  glm::vec2 sum(0.0f);
  for (const auto& c : rock.children()) {
    chunks.push_back(footprint(*c));
    sum += chunks.back().centre;
  }
  if (chunks.empty()) throw std::runtime_error("no chunks in " + rock.path());
  Footprint out{sum / static_cast<float>(chunks.size()), 0.0f, 1e9f, -1e9f};
  for (const Footprint& f : chunks) {
    out.radius = std::max(out.radius, glm::distance(out.centre, f.centre) + f.radius);
    out.bottom = std::min(out.bottom, f.bottom);
    out.top = std::max(out.top, f.top);
  }
  return out;
}

class CareerLevels : public gw::test::CareerTask {
protected:
  // The level's pre-broken rocks (objects whose children are chunks), on or off.
  std::vector<gw::SceneObject*> rocks(int level) {
    std::vector<gw::SceneObject*> out;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      if (o.child_count() > 0 && o.child(0)->get_component<FractureChunk>()) {
        out.push_back(&o);
        return;
      }
      for (const auto& c : o.children()) walk(*c);
    };
    walk(obj(level_root(level)));
    return out;
  }
  // The real career scene at `level`, started.
  void start(int level) { start_real_level("career", level); }
  // Every object under the level's root with `tag`, in scene order.
  std::vector<gw::SceneObject*> tagged(int level, const std::string& tag) {
    std::vector<gw::SceneObject*> out;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      if (o.compare_tag(tag)) out.push_back(&o);
      for (const auto& c : o.children()) walk(*c);
    };
    walk(obj(level_root(level)));
    return out;
  }
  // The static solid things (not triggers, not the ground, not part of a machine) of the level.
  std::vector<gw::SceneObject*> obstacles(int level) {
    std::vector<gw::SceneObject*> out;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      if (o.get_component<FractureChunk>()) return;  // the rock itself, the work
      if (auto* c = o.get_component<gw::Collider>(); c && !c->is_trigger && !c->ground) out.push_back(&o);
      for (const auto& ch : o.children()) walk(*ch);
    };
    walk(obj(level_root(level)));
    return out;
  }
};

}  // namespace

TEST_F(CareerLevels, TheCareerScenePassesTheChecker) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  const auto problems = gw::check_scene(engine);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(CareerLevels, EachLevelIsPlayedToCompletionWithItsOwnTargetsAndDropPlace) {
  for (const Mode& mode : kModes)
    for (int level = mode.first; level <= mode.last; ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      ASSERT_NO_FATAL_FAILURE(start(level));
      ASSERT_TRUE(obj(mode.machine).active_in_hierarchy());
      ASSERT_TRUE(obj(mode.machine).get_component<gw::VehicleController>()->accept_input);
      if (!mode.carries) {  // every target is dealt with on the spot
        std::vector<std::string> targets;
        for (gw::SceneObject* t : tagged(level, mode.pick_tag)) targets.push_back(t->path());
        for (const std::string& target : targets) {
          touch(mode.tool, target);
          gw::test::run_for(engine, 1.1);
          EXPECT_FALSE(exists(target)) << target;
        }
        gw::test::run_for(engine, 5.0);
        EXPECT_TRUE(completed()) << "the level's targets ran out after " << targets.size();
        EXPECT_EQ(unlocked(), level + 1);
        continue;
      }
      const std::vector<gw::SceneObject*> places = tagged(level, "GravelPlace");
      ASSERT_EQ(places.size(), 1u) << "one drop place per level";
      gw::SceneObject& place = *places[0];
      const std::string place_path = place.path();
      EXPECT_FALSE(place.active_self()) << "the drop place shows up with the first load";
      ASSERT_GE(place.child_count(), 1u);
      const std::string first_child = place_path + "/" + place.child(0)->name();
      const glm::vec3 first_child_scale = place.child(0)->transform().local_scale();
      auto shown = [&] {
        int n = 0;
        for (const auto& c : obj(place_path).children()) n += c->active_self() ? 1 : 0;
        return n;
      };

      std::vector<std::string> targets;
      for (gw::SceneObject* t : tagged(level, mode.pick_tag)) targets.push_back(t->path());
      ASSERT_FALSE(targets.empty());

      std::size_t used = 0;
      for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        touch(mode.tool, target);
        ++used;
        EXPECT_TRUE(obj(place_path).active_self()) << "the first load must open this level's own drop place";
        gw::test::run_for(engine, 1.1);
        EXPECT_FALSE(exists(target)) << "the target is taken away";
        const int before = shown();
        touch(mode.tool, place_path);
        gw::test::run_for(engine, 3.2);
        if (mode.shows_drops) {
          EXPECT_EQ(shown(), before + 1) << "the drop shows one more object at this drop place";
        }
        if (completed()) break;
      }
      gw::test::run_for(engine, 5.0);  // the finish waits after the last stage has settled
      EXPECT_TRUE(completed()) << "the level's targets ran out after " << used << " loads";
      EXPECT_EQ(unlocked(), level + 1);
      if (!mode.shows_drops) {
        EXPECT_GT(obj(first_child).transform().local_scale().y, first_child_scale.y) << "the heap grew";
      }
    }
}

TEST_F(CareerLevels, EachSiteCanBeReachedAndEachContactTouchesOneThing) {
  std::set<std::vector<std::pair<int, int>>> layouts;
  for (const Mode& mode : kModes)
    for (int level = mode.first; level <= mode.last; ++level) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      ASSERT_NO_FATAL_FAILURE(start(level));
      std::vector<gw::SceneObject*> targets = tagged(level, mode.pick_tag);
      const auto places = tagged(level, "GravelPlace");
      targets.insert(targets.end(), places.begin(), places.end());
      std::vector<std::pair<int, int>> layout;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        const Footprint a = footprint(*targets[i]);
        layout.emplace_back(static_cast<int>(std::lround(a.centre.x)), static_cast<int>(std::lround(a.centre.y)));
        // A bucket lowered to the ground meets it; nothing floats out of reach or lies buried.
        EXPECT_LE(a.bottom, 0.3f) << targets[i]->path();
        EXPECT_GE(a.top, 0.8f) << targets[i]->path();
        // Two targets overlapping would take one load twice or dump while digging.
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
          const Footprint b = footprint(*targets[j]);
          EXPECT_GT(glm::distance(a.centre, b.centre), a.radius + b.radius)
              << targets[i]->path() << " overlaps " << targets[j]->path();
        }
        // Nothing solid stands on a target: the machine's tool could not get in.
        for (gw::SceneObject* o : obstacles(level)) {
          const glm::vec3 p = o->transform().world_position();
          EXPECT_GT(glm::distance(a.centre, glm::vec2(p.x, p.z)), a.radius)
              << o->path() << " stands on " << targets[i]->path();
        }
        // Far enough from the machine's start that the excavator is not parked on it.
        const glm::vec3 start_at = obj(mode.machine).transform().world_position();
        EXPECT_GT(glm::distance(a.centre, glm::vec2(start_at.x, start_at.z)), a.radius + 2.5f) << targets[i]->path();
      }
      std::sort(layout.begin(), layout.end());
      EXPECT_TRUE(layouts.insert(layout).second) << "the site repeats an earlier level's layout";
    }
}

TEST_F(CareerLevels, TheMachinesStandOnTheGround) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.machine);
    ASSERT_NO_FATAL_FAILURE(start(mode.first));
    const glm::vec3 before = obj(mode.machine).transform().world_position();
    gw::test::run_for(engine, 2.0);
    const glm::vec3 after = obj(mode.machine).transform().world_position();
    EXPECT_NEAR(after.y, before.y, 0.3f) << "the machine neither falls nor is thrown up";
  }
}

TEST_F(CareerLevels, EachDrillingLevelIsPlayedToCompletionByBreakingItsRocks) {
  for (int level = 16; level <= 20; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_NO_FATAL_FAILURE(start(level));
    ASSERT_TRUE(obj(kDriller).get_component<gw::VehicleController>()->accept_input);
    ASSERT_FALSE(rocks(level).empty());
    int strikes = 0;
    while (!completed() && strikes < 100) {
      gw::SceneObject* rock = nullptr;
      for (gw::SceneObject* r : rocks(level))
        if (r->active_in_hierarchy() && !r->destroyed()) {
          rock = r;
          break;
        }
      ASSERT_NE(rock, nullptr) << "nothing left to drill and the level is not complete";
      touch(obj(kDrill), *rock->child(0));
      ++strikes;
      engine.frame(gw::test::kFrame);  // the watchers count once a frame
      engine.frame(gw::test::kFrame);
    }
    EXPECT_TRUE(completed()) << "after " << strikes << " strikes";
    gw::test::run_for(engine, 1.0);
    EXPECT_EQ(unlocked(), std::min(level + 1, 20));
    EXPECT_TRUE(obj(kDriller).get_component<gw::Rigidbody>()->freeze_all) << "the driller stops with the level";
  }
}

TEST_F(CareerLevels, EachDrillingSiteCanBeReachedAndItsMarkersGoWhenTheDrillerArrives) {
  std::set<std::vector<std::pair<int, int>>> layouts;
  for (int level = 16; level <= 20; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_NO_FATAL_FAILURE(start(level));
    const glm::vec3 start_at = obj(kDriller).transform().world_position();
    std::vector<std::pair<int, int>> layout;
    for (gw::SceneObject* rock : rocks(level)) {
      const Footprint f = rock_footprint(*rock);
      layout.emplace_back(static_cast<int>(std::lround(f.centre.x)), static_cast<int>(std::lround(f.centre.y)));
      EXPECT_NEAR(f.bottom, 0.0f, 0.05f) << rock->path() << " sits on the ground";
      EXPECT_GT(glm::distance(f.centre, glm::vec2(start_at.x, start_at.z)), f.radius + 2.5f) << rock->path();
      for (gw::SceneObject* o : obstacles(level)) {
        const glm::vec3 p = o->transform().world_position();
        EXPECT_GT(glm::distance(f.centre, glm::vec2(p.x, p.z)), f.radius + 1.0f)
            << o->path() << " blocks " << rock->path();
      }
    }
    std::sort(layout.begin(), layout.end());
    EXPECT_TRUE(layouts.insert(layout).second) << "the site repeats an earlier level's layout";
    // What the minimap marks goes when the machine gets there.
    std::vector<std::string> marked;
    std::function<void(gw::SceneObject&)> walk = [&](gw::SceneObject& o) {
      if (o.get_component<MapDestroyingItem>()) marked.push_back(o.path());
      for (const auto& c : o.children()) walk(*c);
    };
    walk(obj(level_root(level)));
    ASSERT_FALSE(marked.empty());
    for (const std::string& m : marked) {
      touch(kDriller + std::string("/Undercarriage/Frame/TrackL"), m);
      gw::test::run_for(engine, 1.1);
      EXPECT_FALSE(exists(m)) << m;
    }
  }
}

// The bucket scoops and dumps, and the drill breaks pieces off a rock, each heard once.
TEST_F(CareerLevels, ScoopDumpAndRockBreakAreEachHeardOnce) {
  auto heard = [&](const char* clip) {
    int n = 0;
    for (const auto& ev : trace.of("sound")) n += ev.value("clip", "") == clip;
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(start(1));
  const char* bucket = "/Machines/Excavator/Body/Boom/Arm/Bucket";
  const std::vector<gw::SceneObject*> spots = tagged(1, "DigArea");
  ASSERT_GE(spots.size(), 2u);
  const std::string spot = spots[0]->path(), place = tagged(1, "GravelPlace")[0]->path();
  touch(bucket, spot);
  gw::test::run_for(engine, 1.1);
  EXPECT_EQ(heard("dig"), 1);
  EXPECT_EQ(heard("dump"), 0);
  touch(bucket, place);
  gw::test::run_for(engine, 3.2);
  EXPECT_EQ(heard("dig"), 1);
  EXPECT_EQ(heard("dump"), 1);
  touch(bucket, place);  // an empty bucket on the heap again: nothing is dumped
  gw::test::run_for(engine, 1.0);
  EXPECT_EQ(heard("dump"), 1);

  ASSERT_NO_FATAL_FAILURE(start(16));
  gw::SceneObject* rock = rocks(16).at(0);
  const int before = heard("rock_break");
  touch(obj(kDrill), *rock->child(0));
  engine.frame(gw::test::kFrame);
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(heard("rock_break"), before + 1);
  gw::test::run_for(engine, 1.0);
  EXPECT_EQ(heard("rock_break"), before + 1) << "one piece, one break";
}
