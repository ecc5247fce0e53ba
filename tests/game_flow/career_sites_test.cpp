// The career's four sites as a player first sees them, drawn on SDL's offscreen driver at the
// default quality: each level's ground wears its site's colour, its scenery is in view of the
// start camera, the machine throws a shadow on the ground, and the ground runs into the sky at
// the horizon without an edge. The four sites differ at a glance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/site_look.hpp"
#include "game_test_support.hpp"
#include "platform/render/render_test_support.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/minimap.hpp"
#include "platform/render/renderer.hpp"
#include "test_support.hpp"

namespace {

struct Site {
  const char* name;
  int level;  // the site's first level
};

const Site kSites[] = {{"Pit", 1}, {"Woodland", 6}, {"Road", 11}, {"Yard", 16}};

glm::vec3 to_unit(glm::u8vec3 c) { return glm::vec3(c) / 255.0f; }
float brightness(glm::vec3 c) { return c.r + c.g + c.b; }
// How alike two colours' hues are: 1 for the same direction in RGB.
float hue_match(glm::vec3 a, glm::vec3 b) { return glm::dot(glm::normalize(a + 1e-3f), glm::normalize(b + 1e-3f)); }

class CareerSites : public testing::Test {
protected:
  void SetUp() override {
    dir_ = gw::test::make_temp_dir();
    window_ = gw::test::open_test_window(&error_);
    if (!window_) GTEST_SKIP() << "no offscreen OpenGL context: " << error_;
    renderer_ = std::make_unique<gw::Renderer>(*window_);
  }
  void TearDown() override {
    physics_.reset();  // the world goes before its engine
    engine_.reset();
    renderer_.reset();
    Preferences::Forget();
    gw::KeyValueStore::close_global();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // The game scene at `level`, a second into it.
  void play(int level) {
    physics_.reset();  // the last site's world and engine go first, in that order
    engine_.reset();
    engine_ = std::make_unique<gw::Engine>();
    physics_ = std::make_unique<gw::PhysicsWorld>(*engine_);
    renderer_->draw_engine(*engine_);
    engine_->set_assets_dir(GW_ASSETS_DIR);
    const auto title = Title::load(GW_ASSETS_DIR, "career");
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->enter(*engine_, dir_ + "/store.db", "MainMenu"));
    Preferences::Instance().Level(level);
    Preferences::Instance().LevelUnlock(level);
    ASSERT_TRUE(engine_->load_scene_now("Game"));
    gw::test::run_for(*engine_, 1.0);
  }

  gw::PixelBuffer draw() {
    renderer_->draw_scene();
    return renderer_->read_pixels();
  }

  gw::SceneObject* machine() {
    for (gw::Minimap* m : engine_->find_components<gw::Minimap>())
      if (m->is_active_and_enabled() && m->target.get()) return m->target.get();
    return nullptr;
  }

  glm::vec3 ground_colour() {
    const gw::SceneObject* g = engine_->find_path("/Ground");
    return g ? g->get_component<gw::MeshRenderer>()->color : glm::vec3(0.0f);
  }

  std::string dir_, error_;
  std::unique_ptr<gw::Window> window_;
  std::unique_ptr<gw::Renderer> renderer_;
  std::unique_ptr<gw::Engine> engine_;
  std::unique_ptr<gw::PhysicsWorld> physics_;  // declared after the engine: goes first
};

// Straight down on the machine from 30 m (the start camera moved there): the shadow falls the way
// the sunlight travels (+X, +Z: up and to the right on the picture). Ground pixels much darker
// than the ground in the sun gather on that side of the machine, hardly on the other.
TEST_F(CareerSites, TheMachineThrowsAShadowOnTheGround) {
  for (const Site& s : kSites) {
    SCOPED_TRACE(s.name);
    play(s.level);
    gw::SceneObject* m = machine();
    ASSERT_NE(m, nullptr) << "the minimap follows the machine";
    const glm::vec3 at = m->transform().world_position();
    gw::Camera* cam = gw::Renderer::active_camera(*engine_);
    ASSERT_NE(cam, nullptr);
    cam->object().transform().set_world_position(at + glm::vec3(0, 30, 0));
    cam->object().transform().set_world_rotation(gw::Transform::euler_to_quat({90, 0, 0}));
    const auto px = draw();
    const glm::vec3 ground = ground_colour();
    const float per_metre = 360.0f / (30.0f * std::tan(glm::radians(cam->fov * 0.5f)));
    auto pixel = [&](float east, float north) {
      return to_unit(px.at(640 + static_cast<int>(std::lround(east * per_metre)),
                           360 - static_cast<int>(std::lround(north * per_metre))));
    };
    // The ground in the sun: the median of a ring 9 to 12 m out on the side the sun comes from.
    std::vector<float> sunny;
    for (float r = 9; r <= 12; r += 0.5f)
      for (float a = 190; a <= 260; a += 5) {
        const glm::vec3 p = pixel(r * std::cos(glm::radians(a)), r * std::sin(glm::radians(a)));
        if (hue_match(p, ground) > 0.98f) sunny.push_back(brightness(p));
      }
    ASSERT_GT(sunny.size(), 20u) << "bare ground round the machine";
    std::nth_element(sunny.begin(), sunny.begin() + static_cast<std::ptrdiff_t>(sunny.size() / 2), sunny.end());
    const float sun = sunny[sunny.size() / 2];
    std::array<int, 2> dark{};  // [0] the side away from the sun, [1] the side towards it
    for (float e = -7; e <= 7; e += 0.1f)
      for (float n = -7; n <= 7; n += 0.1f) {
        const glm::vec3 p = pixel(e, n);
        if (hue_match(p, ground) > 0.97f && brightness(p) < 0.7f * sun) ++dark[(e + n > 0) ? 0 : 1];
      }
    EXPECT_GT(dark[0], 300) << "the shadow (a tenth of a metre a sample): dark samples " << dark[0] << " and "
                            << dark[1];
    EXPECT_GT(dark[0], 3 * dark[1]) << "dark samples " << dark[0] << " and " << dark[1];
  }
}

// Through the game's own start camera: the sky above, the ground below, and down the columns
// between them no step from one to the other (a ground that ended in sight would show its edge
// against the sky as a jump). The ground is the site's, and the site's scenery is in view.
TEST_F(CareerSites, EachSiteHasItsOwnGroundAndSceneryAndNoEdgeAtTheHorizon) {
  std::vector<glm::vec3> grounds;
  std::vector<glm::vec3> means;
  for (const Site& s : kSites) {
    SCOPED_TRACE(s.name);
    play(s.level);
    auto px = draw();
    const glm::vec3 ground = ground_colour();
    grounds.push_back(ground);
    const glm::vec3 sky = renderer_->settings().sky_color;
    // The band from a little above the horizon down to the ground 100 m off, where a ground
    // that ended in sight would show its edge (rows worked out from the start camera's height,
    // pitch and lens; the horizon of a camera that does not roll is a level line).
    const gw::Camera* cam = gw::Renderer::active_camera(*engine_);
    ASSERT_NE(cam, nullptr);
    const glm::vec3 eye = cam->object().transform().world_position();
    const float pitch = std::asin(-cam->object().transform().forward().y);  // looking down: positive
    const float lens = std::tan(glm::radians(cam->fov * 0.5f));
    auto row = [&](float below_level) {
      return static_cast<int>(std::lround(360.0f + 360.0f * std::tan(below_level - pitch) / lens));
    };
    const int top = std::max(2, row(-glm::radians(2.0f))), bottom = std::min(700, row(std::atan(eye.y / 100.0f)));
    ASSERT_LT(top + 10, bottom) << "the horizon is in the picture";
    // A ground that ends shows its edge across the whole picture; a prop, the machine or the
    // minimap only in some columns: the middle one of 17 columns counts.
    std::vector<int> steps;
    int sky_on_top = 0;
    for (int x = 40; x <= 1000; x += 60) {
      if (hue_match(to_unit(px.at(x, 2)), sky) > 0.97f) ++sky_on_top;
      int largest = 0;
      for (int y = top; y < bottom; ++y) {
        const glm::ivec3 d = glm::abs(glm::ivec3(px.at(x, y + 1)) - glm::ivec3(px.at(x, y)));
        largest = std::max({largest, d.r, d.g, d.b});
      }
      steps.push_back(largest);
    }
    std::nth_element(steps.begin(), steps.begin() + 8, steps.end());
    EXPECT_GE(sky_on_top, 12) << "sky at the top of the picture";
    EXPECT_LT(steps[8], 40) << "a step between sky and ground across the horizon, rows " << top << " to " << bottom;
    glm::vec3 mean(0.0f);
    int n = 0;
    for (int y = 200; y < 340; y += 4)
      for (int x = 500; x < 1000; x += 4, ++n) mean += to_unit(px.at(x, y));
    means.push_back(mean / static_cast<float>(n));

    // The scenery: switched off, fewer meshes are drawn.
    const int with = renderer_->last_frame().meshes_drawn;
    gw::SceneObject* scenery = engine_->find_path("/Levels/Level " + std::to_string(s.level) + "/Scenery");
    ASSERT_NE(scenery, nullptr);
    scenery->set_active(false);
    draw();
    EXPECT_GE(with - renderer_->last_frame().meshes_drawn, 8) << "the site's own props in view of the start camera";
  }
  for (std::size_t a = 0; a < grounds.size(); ++a)
    for (std::size_t b = a + 1; b < grounds.size(); ++b) {
      SCOPED_TRACE(std::string(kSites[a].name) + " and " + kSites[b].name);
      const glm::vec3 d = glm::abs(means[a] - means[b]);
      EXPECT_GT(std::max({d.r, d.g, d.b}), 0.04f) << "the pictures' mean colours";
      const glm::vec3 g = glm::abs(grounds[a] - grounds[b]);
      EXPECT_GT(std::max({g.r, g.g, g.b}), 0.05f) << "the grounds' colours";
    }
}

// A level's look on a scene of its own: the ground takes the site's colour when the level comes
// on; a look whose ground is missing says so and changes nothing.
TEST(SiteLook, GivesTheGroundItsColourWhenTheLevelComesOn) {
  gw::Engine e;
  gw::log::Capture log;
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
      {"name": "Ground", "components": [{"type": "MeshRenderer", "color": [0.5, 0.4, 0.3]}]},
      {"name": "Level", "active": false, "components": [{"type": "SiteLook", "ground": "/Ground", "ground_color": [0.2, 0.6, 0.2]}]},
      {"name": "Broken", "active": false, "components": [{"type": "SiteLook", "ground_color": [0.9, 0.9, 0.9]}]}]})"));
  e.frame(gw::test::kFrame);
  const auto* g = e.find_path("/Ground")->get_component<gw::MeshRenderer>();
  EXPECT_EQ(g->color, glm::vec3(0.5f, 0.4f, 0.3f)) << "not before the level is on";
  e.find_path("/Level")->set_active(true);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(g->color, glm::vec3(0.2f, 0.6f, 0.2f));
  e.find_path("/Broken")->set_active(true);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(g->color, glm::vec3(0.2f, 0.6f, 0.2f));
  EXPECT_EQ(log.count("/Broken: SiteLook: the ground is missing or draws nothing; it keeps its colour"), 1);
}

}  // namespace
