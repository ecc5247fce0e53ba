// The test yard: it loads quietly and passes the checker, both titles reach it, one machine at
// a time is driven with its camera and the minimap, the environment and the N key pick the
// machine; and the minimap draws the machines' icons, each gone in the next picture once its
// component goes.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap.hpp"
#include "platform/render/minimap_icon.hpp"
#include "platform/render/render_test_support.hpp"
#include "game_test_support.hpp"
#include "vehicles/yard_setup.hpp"

namespace {

class Yard : public ::testing::Test {
protected:
  void SetUp() override {
    engine.input().reset();
    unsetenv(YardSetup::kMachineVariable);
    engine.set_assets_dir(GW_ASSETS_DIR);
    engine.set_build_list({{"Yard", "scenes/common/Yard.json"}});
  }
  void TearDown() override {
    unsetenv(YardSetup::kMachineVariable);
    engine.input().reset();
  }
  void load() {
    ASSERT_TRUE(engine.load_scene_now("Yard"));
    engine.frame(gw::test::kFrame);
    setup = engine.find_component<YardSetup>();
    ASSERT_NE(setup, nullptr);
  }
  // The machines that accept input, and the machines whose cameras are on.
  std::vector<std::string> driven() const {
    std::vector<std::string> out;
    for (const auto& m : engine.find_path("/Machines")->children())
      if (m->get_component<gw::VehicleController>()->accept_input) out.push_back(m->name());
    return out;
  }
  std::vector<std::string> watched() const {
    std::vector<std::string> out;
    for (const auto& m : engine.find_path("/Machines")->children())
      if (m->get_component_in_children<gw::FollowCamera>(true)->object().active_self()) out.push_back(m->name());
    return out;
  }
  std::string followed() const {
    const gw::SceneObject* t = engine.find_path("/Minimap")->get_component<gw::Minimap>()->target.get();
    return t ? t->name() : "";
  }

  gw::Engine engine;
  gw::PhysicsWorld world{engine};
  YardSetup* setup = nullptr;
};

}  // namespace

TEST_F(Yard, LoadsWithoutALogLineAndPassesTheChecker) {
  gw::test::start_ads_first(engine, "career");  // the yard is reached from the run's first scene
  gw::log::Capture log;
  ASSERT_NO_FATAL_FAILURE(load());
  gw::test::run_for(engine, 1.0);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  const auto problems = gw::check_scene(engine);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(setup->machines.size(), engine.find_path("/Machines")->child_count()) << "every machine takes a turn";
}

TEST_F(Yard, BothTitlesListTheYardAfterTheGamesOwnScenes) {
  for (const char* title : {"career", "pipeline"}) {
    SCOPED_TRACE(title);
    std::ifstream in(std::string(GW_ASSETS_DIR) + "/titles/" + title + ".json");
    const nlohmann::json t = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (const auto& e : t["build_list"]) names.push_back(e["name"]);
    const auto yard = std::find(names.begin(), names.end(), "Yard");
    ASSERT_NE(yard, names.end());
    EXPECT_EQ(t["build_list"][static_cast<std::size_t>(yard - names.begin())]["file"], "scenes/common/Yard.json");
    const auto game = std::find(names.begin(), names.end(), "Game");
    EXPECT_EQ(game - names.begin(), 5) << "the game's own scenes keep their places";
    EXPECT_GT(yard, game);
  }
}

TEST_F(Yard, OneMachineAtATimeIsDrivenWithItsCameraAndTheMinimap) {
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(driven(), std::vector<std::string>{"Excavator"});
  EXPECT_EQ(watched(), std::vector<std::string>{"Excavator"});
  EXPECT_EQ(followed(), "Excavator");

  engine.input().key_event(YardSetup::kNextKey, true);
  engine.frame(gw::test::kFrame);
  engine.input().key_event(YardSetup::kNextKey, false);
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(driven(), std::vector<std::string>{"Jaws"}) << "N hands over to the next";
  EXPECT_EQ(watched(), std::vector<std::string>{"Jaws"});
  EXPECT_EQ(followed(), "Jaws");

  setup->select(-1);
  EXPECT_EQ(driven(), std::vector<std::string>{"Worker"}) << "round from the first to the last";
}

TEST_F(Yard, TheEnvironmentPicksTheMachineDrivenFirst) {
  struct Case {
    const char* variable;
    const char* driven;
    int log_lines;
  };
  gw::test::start_ads_first(engine, "career");
  for (const Case& c :
       {Case{"van", "Van", 0}, Case{"MobileMagnetCrane", "MobileMagnetCrane", 0}, Case{"Tractor", "Excavator", 1}}) {
    SCOPED_TRACE(c.variable);
    setenv(YardSetup::kMachineVariable, c.variable, 1);
    gw::log::Capture log;
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(driven(), std::vector<std::string>{c.driven});
    EXPECT_EQ(watched(), std::vector<std::string>{c.driven});
    EXPECT_EQ(static_cast<int>(log.lines().size()), c.log_lines);
  }
  EXPECT_TRUE(gw::log::Capture().lines().empty());
}

// ---- The minimap's dots, in real pixels ----

TEST(YardMinimap, IconsAreDotsOfTheirColourAndGoWithTheirComponent) {
  GW_OPEN_TEST_WINDOW_OR_SKIP(window);
  gw::Renderer renderer(*window);
  gw::Engine engine;  // goes first, while the systems it tells are still there
  engine.add_system(window.get());
  engine.add_system(&renderer);
  renderer.draw_engine(engine);
  // A grey floor, the map 40 m across over the origin, a magenta dot 8 m north-west of it and
  // a cyan one 8 m south-east (the map is north-up: +Z at the top).
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "MeshRenderer", "color": [0.4, 0.4, 0.4]}]},
      {"name": "Eye", "position": [0, 30, -30], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Here", "components": [{"type": "Minimap", "target": "/Here", "view_size": 40}]},
      {"name": "West", "position": [-8, 0, 8], "components": [{"type": "MinimapIcon", "color": [0.9, 0.1, 0.9], "size": 4}]},
      {"name": "East", "position": [8, 0, -8], "components": [{"type": "MinimapIcon", "color": [0.1, 0.9, 0.9], "size": 4}]}]})"));
  const gw::Renderer::Rect map = gw::Renderer::minimap_rect(window->drawable_size());
  // Where a point of the world lands on the map, in pixels of the picture.
  auto on_map = [&](float x, float z) {
    return glm::ivec2(map.x + static_cast<int>((0.5f + x / 40.0f) * static_cast<float>(map.width)),
                      map.y + static_cast<int>((0.5f - z / 40.0f) * static_cast<float>(map.height)));
  };
  auto pixel = [&](glm::ivec2 p) {
    const gw::PixelBuffer px = renderer.read_pixels();
    return px.at(p.x, p.y);
  };
  auto draw = [&] {
    engine.frame(gw::test::kFrame);
    renderer.draw_scene();
  };

  // A lit magenta or cyan dot: the two channels of its colour high, the third low.
  auto magenta = [](glm::u8vec3 c) { return c.r > 150 && c.b > 150 && c.g < 80; };
  auto cyan = [](glm::u8vec3 c) { return c.g > 150 && c.b > 150 && c.r < 80; };

  draw();
  EXPECT_EQ(renderer.last_frame().minimap_icons_drawn, 2);
  EXPECT_TRUE(magenta(pixel(on_map(-8, 8)))) << gw::test::describe(pixel(on_map(-8, 8)));
  EXPECT_TRUE(cyan(pixel(on_map(8, -8)))) << gw::test::describe(pixel(on_map(8, -8)));
  EXPECT_FALSE(magenta(pixel(on_map(8, 8))) || cyan(pixel(on_map(8, 8)))) << "nothing where no icon is";

  engine.destroy(*engine.find_path("/West")->get_component<gw::MinimapIcon>());
  draw();
  EXPECT_EQ(renderer.last_frame().minimap_icons_drawn, 1) << "gone in the next picture";
  EXPECT_FALSE(magenta(pixel(on_map(-8, 8)))) << gw::test::describe(pixel(on_map(-8, 8)));
  EXPECT_TRUE(cyan(pixel(on_map(8, -8))));

  engine.find_path("/East")->get_component<gw::MinimapIcon>()->set_enabled(false);
  draw();
  EXPECT_EQ(renderer.last_frame().minimap_icons_drawn, 0) << "a disabled icon is not drawn either";
}
