// The renderer drawing real pixels on SDL's offscreen driver: a small yard scene comes out as a
// picture with sky, ground and boxes where they belong; the active camera is the one that draws;
// the minimap shows its target's surroundings north-up, also from its kept picture; sun, shadow,
// fog, the horizon, culling and the qualities behave.
#include "platform/render/renderer.hpp"

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "render_test_support.hpp"
#include "test_support.hpp"

namespace {

using nlohmann::json;

const glm::vec3 kSky = gw::Renderer::Settings{}.sky_color;
const glm::vec3 kBorder = gw::Renderer::Settings{}.minimap_border;
const glm::vec3 kGround{0.30f, 0.55f, 0.25f};
const glm::vec3 kRed{0.9f, 0.1f, 0.1f};
const glm::vec3 kBlue{0.1f, 0.2f, 0.9f};
const glm::vec3 kYellow{0.9f, 0.8f, 0.1f};
const glm::vec3 kMagenta{0.9f, 0.1f, 0.9f};
const glm::vec3 kOrange{1.0f, 0.5f, 0.0f};
const glm::vec3 kCyan{0.1f, 0.8f, 0.8f};
const glm::vec3 kWhite{0.9f, 0.9f, 0.9f};

struct Named {
  const char* name;
  glm::vec3 colour;
};

// Which of the scene's colours a pixel shows, judged by hue (the direction of the RGB vector),
// since sun and shade change how bright a surface is but hardly its hue.
std::string seen(glm::u8vec3 px, std::initializer_list<Named> palette) {
  const glm::vec3 p = glm::normalize(glm::vec3(px) + glm::vec3(1e-3f));
  std::string best;
  float best_dot = -2.0f;
  for (const Named& n : palette) {
    const float d = glm::dot(p, glm::normalize(n.colour));
    if (d > best_dot) best_dot = d, best = n.name;
  }
  return best;
}

json v3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

json mesh(const std::string& name, const std::string& kind, glm::vec3 position, glm::vec3 scale, glm::vec3 colour) {
  return {{"name", name},
          {"position", v3(position)},
          {"scale", v3(scale)},
          {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", kind}, {"color", v3(colour)}}})}};
}

json camera(const std::string& name, glm::vec3 position, glm::vec3 euler, int depth = 0) {
  return {{"name", name},
          {"position", v3(position)},
          {"rotation", v3(euler)},
          {"components", json::array({{{"type", "Camera"}, {"depth", depth}}})}};
}

json ground() { return mesh("Ground", "plane", {0, 0, 0}, {200, 1, 200}, kGround); }

// Ten metres behind the origin and four up, looking at a 2 m box standing on the origin.
constexpr glm::vec3 kYardEye{0, 4, -10};
const glm::vec3 kYardLook{glm::degrees(std::atan2(3.0f, 10.0f)), 0, 0};

class RendererTest : public testing::Test {
protected:
  void SetUp() override {
    window_ = gw::test::open_test_window(&error_);
    if (!window_) GTEST_SKIP() << "no offscreen OpenGL context: " << error_;
    renderer_ = std::make_unique<gw::Renderer>(*window_);
    renderer_->draw_engine(engine_);
  }

  void load(json objects) { ASSERT_TRUE(engine_.load_scene_json(json{{"objects", std::move(objects)}}.dump())); }

  // One frame of the game (starts, callbacks, destruction), then the scene as it now stands.
  gw::PixelBuffer draw() {
    engine_.frame(gw::test::kFrame);
    renderer_->draw_scene();
    return renderer_->read_pixels();
  }

  std::string error_;
  std::unique_ptr<gw::Window> window_;
  std::unique_ptr<gw::Renderer> renderer_;
  gw::Engine engine_;  // last, so it goes first: the renderer outlives the scene it draws
};

// Two engines in one process (tests make several): the renderer draws the one it was given, not
// the newest.
TEST_F(RendererTest, DrawsItsOwnEngineWhileANewerOneLives) {
  ASSERT_NO_FATAL_FAILURE(
      load({ground(), mesh("Yellow", "box", {0, 1, 0}, glm::vec3(2), kYellow), camera("Camera", kYardEye, kYardLook)}));
  gw::Engine newer;
  ASSERT_TRUE(newer.load_scene_json(json{
      {"objects", {ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed), camera("Camera", kYardEye, kYardLook)}}}
                                        .dump()));
  newer.frame(gw::test::kFrame);
  const gw::PixelBuffer p = draw();
  const std::initializer_list<Named> palette = {{"sky", kSky}, {"ground", kGround}, {"red", kRed}, {"yellow", kYellow}};
  EXPECT_EQ(seen(p.at(640, 360), palette), "yellow") << gw::test::describe(p.at(640, 360));
}

TEST_F(RendererTest, YardSceneSavesAPictureOfSkyGroundAndBoxesWhereTheyStand) {
  ASSERT_NO_FATAL_FAILURE(
      load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
            mesh("Yellow", "box", {5, 1, 0}, glm::vec3(2), kYellow),  // +X: the right of the screen
            mesh("Blue", "box", {-5, 1, 0}, glm::vec3(2), kBlue), camera("Camera", kYardEye, kYardLook)}));
  engine_.frame(gw::test::kFrame);
  renderer_->draw_scene();
  const gw::test::TempDir dir("gw-renderer");
  const std::string path = dir / "yard.png";
  ASSERT_TRUE(renderer_->save_png(path));
  const auto png = gw::PixelBuffer::load_png(path);
  ASSERT_TRUE(png.has_value()) << path;
  ASSERT_EQ(png->width(), 1280);
  ASSERT_EQ(png->height(), 720);

  const std::initializer_list<Named> palette = {
      {"sky", kSky}, {"ground", kGround}, {"red", kRed}, {"blue", kBlue}, {"yellow", kYellow}};
  for (int x = 0; x < png->width(); x += 37)
    ASSERT_EQ(seen(png->at(x, 0), palette), "sky") << "top row, x " << x << ": " << gw::test::describe(png->at(x, 0));
  EXPECT_EQ(seen(png->at(640, 360), palette), "red") << gw::test::describe(png->at(640, 360));
  EXPECT_EQ(seen(png->at(640, 715), palette), "ground") << gw::test::describe(png->at(640, 715));

  // Hues of the middle row, where five pixels in a row agree: where the view is drawn below the
  // window's size and stretched, the pixels on an edge blend the colours either side of it.
  std::vector<std::string> row;
  for (int x = 0; x < png->width(); ++x) row.push_back(seen(png->at(x, 360), palette));
  std::set<std::string> left, right;
  for (int x = 2; x + 2 < png->width(); ++x)
    if (std::all_of(row.begin() + x - 2, row.begin() + x + 3,
                    [&](const std::string& h) { return h == row[static_cast<std::size_t>(x)]; }))
      (x < 640 ? left : right).insert(row[static_cast<std::size_t>(x)]);
  EXPECT_TRUE(left.count("blue") && !left.count("yellow")) << "the box at -X shows on the left";
  EXPECT_TRUE(right.count("yellow") && !right.count("blue")) << "the box at +X shows on the right";

  std::set<int> distinct;  // 5 bits a channel, so that rounding does not count
  for (int y = 0; y < png->height(); y += 4)
    for (int x = 0; x < png->width(); x += 4) {
      const glm::ivec3 c = gw::test::to_int(png->at(x, y)) >> 3;
      distinct.insert(c.r << 10 | c.g << 5 | c.b);
    }
  EXPECT_GE(distinct.size(), 6u) << "sky, ground, and the lit and shaded faces of three boxes";
  EXPECT_EQ(renderer_->last_frame().meshes_drawn, 4);
  EXPECT_FALSE(renderer_->last_frame().default_view);
}

// Camera A looks at a red box on the origin; camera B at a blue box 100 m to the east.
struct CameraCase {
  const char* name;
  bool a_active, a_enabled;
  int a_depth;
  bool b_active;
  int b_depth;
  const char* expect;  // the box in the middle of the screen
  bool default_view;
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

const CameraCase kCameraCases[] = {
    {"HigherDepthDraws", true, true, 0, true, 1, "blue", false},
    {"HigherDepthDrawsWhicheverCameraHasIt", true, true, 3, true, 1, "red", false},
    {"InactiveObjectDoesNotDrawWhateverItsDepth", true, true, 0, false, 5, "red", false},
    {"TurningTheOtherOffSwitches", false, true, 5, true, 0, "blue", false},
    {"DisabledCameraDoesNotDraw", true, false, 5, true, 0, "blue", false},
    {"NoLiveCameraFallsBackToTheDefaultView", false, true, 0, false, 0, "red", true},
};

class CameraSwitchTest : public RendererTest, public testing::WithParamInterface<CameraCase> {};

TEST_P(CameraSwitchTest, TheActiveCameraDraws) {
  const CameraCase& c = GetParam();
  json a = camera("A", kYardEye, kYardLook, c.a_depth);
  a["active"] = c.a_active;
  a["components"][0]["enabled"] = c.a_enabled;
  json b = camera("B", kYardEye + glm::vec3(100, 0, 0), kYardLook, c.b_depth);
  b["active"] = c.b_active;
  ASSERT_NO_FATAL_FAILURE(load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
                                mesh("Blue", "box", {100, 1, 0}, glm::vec3(2), kBlue), a, b}));
  const auto px = draw();
  EXPECT_EQ(seen(px.at(640, 360), {{"red", kRed}, {"blue", kBlue}, {"ground", kGround}, {"sky", kSky}}), c.expect)
      << gw::test::describe(px.at(640, 360));
  EXPECT_EQ(renderer_->last_frame().default_view, c.default_view);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraSwitchTest, testing::ValuesIn(kCameraCases),
                         [](const testing::TestParamInfo<CameraCase>& i) { return std::string(i.param.name); });

TEST_F(RendererTest, SwitchingCamerasMidGameChangesTheViewOnTheNextFrame) {
  ASSERT_NO_FATAL_FAILURE(
      load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
            mesh("Blue", "box", {100, 1, 0}, glm::vec3(2), kBlue), camera("Cab", kYardEye, kYardLook),
            camera("Crane", kYardEye + glm::vec3(100, 0, 0), kYardLook)}));
  const std::initializer_list<Named> palette = {{"red", kRed}, {"blue", kBlue}, {"ground", kGround}};
  engine_.find("Crane")->set_active(false);
  EXPECT_EQ(seen(draw().at(640, 360), palette), "red");
  engine_.find("Cab")->set_active(false);
  engine_.find_path("/Crane")->set_active(true);
  EXPECT_EQ(seen(draw().at(640, 360), palette), "blue");
}

// The minimap follows an empty "Truck" object. Around the pad it stands on: an orange marker
// 15 m north (+Z) and a cyan one 15 m east (+X).
struct MinimapCase {
  const char* name;
  bool with_minimap, map_active, with_target;
  glm::vec3 truck;
  bool destroy_truck_after_first_frame;
  bool drawn;
  const char* centre;
};

void PrintTo(const MinimapCase& c, std::ostream* os) { *os << c.name; }

constexpr glm::vec3 kPad{300, 0, 300};

const MinimapCase kMinimapCases[] = {
    {"ShowsTheAreaAroundItsTarget", true, true, true, kPad, false, true, "magenta"},
    {"FollowsTheTargetWhereverItIs", true, true, true, {0, 0, 0}, false, true, "red"},
    {"StaysWhereItLastLookedWhenTheTargetIsDestroyed", true, true, true, kPad, true, true, "magenta"},
    {"IsNotDrawnWithoutATarget", true, true, false, kPad, false, false, "sky"},
    {"IsNotDrawnWhenItsObjectIsOff", true, false, true, kPad, false, false, "sky"},
    {"IsNotDrawnWhenTheSceneHasNone", false, true, true, kPad, false, false, "sky"},
};

class MinimapTest : public RendererTest, public testing::WithParamInterface<MinimapCase> {};

TEST_P(MinimapTest, TopRightCorner) {
  const MinimapCase& c = GetParam();
  json objects = {ground(),
                  mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
                  mesh("Pad", "box", kPad, {8, 0.5f, 8}, kMagenta),
                  mesh("North", "box", kPad + glm::vec3(0, 0, 15), glm::vec3(4), kOrange),
                  mesh("East", "box", kPad + glm::vec3(15, 0, 0), glm::vec3(4), kCyan),
                  {{"name", "Truck"}, {"position", v3(c.truck)}},
                  camera("Camera", kYardEye, kYardLook)};
  if (c.with_minimap) {
    json map = {{"name", "Map"},
                {"active", c.map_active},
                {"components", json::array({{{"type", "Minimap"}, {"view_size", 60.0}}})}};
    if (c.with_target) map["components"][0]["target"] = "/Truck";
    objects.push_back(map);
  }
  ASSERT_NO_FATAL_FAILURE(load(objects));
  gw::PixelBuffer px = draw();
  if (c.destroy_truck_after_first_frame) {
    engine_.destroy(*engine_.find("Truck"));
    px = draw();
    ASSERT_EQ(engine_.find("Truck"), nullptr);
  }
  EXPECT_EQ(renderer_->last_frame().minimap_drawn, c.drawn);

  const gw::Renderer::Rect r = gw::Renderer::minimap_rect({1280, 720});
  ASSERT_GT(r.width, 150) << "big enough to read on a phone";
  EXPECT_GT(r.x, 640);
  EXPECT_LT(r.y, 360);
  const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const std::initializer_list<Named> palette = {{"magenta", kMagenta}, {"orange", kOrange}, {"cyan", kCyan},
                                                {"red", kRed},         {"ground", kGround}, {"sky", kSky},
                                                {"border", kBorder}};
  EXPECT_EQ(seen(px.at(cx, cy), palette), c.centre) << gw::test::describe(px.at(cx, cy));
  if (!c.drawn) return;
  EXPECT_TRUE(gw::test::near_colour(px.at(r.x, cy), gw::test::to_bytes(kBorder)));
  EXPECT_TRUE(gw::test::near_colour(px.at(cx, r.y + r.height - 1), gw::test::to_bytes(kBorder)));
  if (std::string(c.centre) == "magenta") {
    const int metres_15 = static_cast<int>(std::lround(r.width * 15.0 / 60.0));
    EXPECT_EQ(seen(px.at(cx, cy - metres_15), palette), "orange") << "north is up";
    EXPECT_EQ(seen(px.at(cx + metres_15, cy), palette), "cyan") << "east is right";
  }
}

INSTANTIATE_TEST_SUITE_P(Minimap, MinimapTest, testing::ValuesIn(kMinimapCases),
                         [](const testing::TestParamInfo<MinimapCase>& i) { return std::string(i.param.name); });

// Seen from 45 degrees above, the top of a shape faces the sun more than its front does. Wrong
// culling (the inside faces drawn) or wrong normals shows as a top no brighter than the front.
struct SunCase {
  const char* name;
  const char* mesh;
  glm::vec3 scale;
};

void PrintTo(const SunCase& c, std::ostream* os) { *os << c.name; }

const SunCase kSunCases[] = {
    {"Box", "box", glm::vec3(2)},
    {"MirroredBox", "box", {-2, 2, 2}},
    {"Cylinder", "cylinder", glm::vec3(2)},
    {"Sphere", "sphere", glm::vec3(2)},
};

class SunTest : public RendererTest, public testing::WithParamInterface<SunCase> {};

TEST_P(SunTest, TopFacingTheSunIsBrighterThanTheFront) {
  const SunCase& c = GetParam();
  json shape = mesh("Shape", c.mesh, {0, 0, 0}, c.scale, kWhite);
  ASSERT_NO_FATAL_FAILURE(load({shape, camera("Camera", {0, 5, -5}, {45, 0, 0})}));
  const auto px = draw();
  // The top's middle (0, 1, 0) and the front's middle (0, 0, -1), 6.3 degrees above and below
  // the middle of a 60-degree-high view.
  const int dy = static_cast<int>(std::lround(360.0 * std::tan(glm::radians(6.34)) / std::tan(glm::radians(30.0))));
  const glm::ivec3 top = gw::test::to_int(px.at(650, 360 - dy)), front = gw::test::to_int(px.at(650, 360 + dy));
  const glm::ivec3 sky = gw::test::to_bytes(kSky);
  ASSERT_NE(top, sky) << "the top is missing";
  ASSERT_NE(front, sky) << "the front is missing";
  EXPECT_GT(top.r + top.g + top.b, front.r + front.g + front.b + 60)
      << "top " << gw::test::describe(glm::u8vec3(top)) << ", front " << gw::test::describe(glm::u8vec3(front));
  EXPECT_LT(std::abs(top.r - top.b), 40) << "a white shape stays about white";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SunTest, testing::ValuesIn(kSunCases),
                         [](const testing::TestParamInfo<SunCase>& i) { return std::string(i.param.name); });

// A cone squashed into a low heap: its slopes face mostly up, so from above the slope towards
// the sun is lit about like flat ground. Normals scaled like positions would lean them sideways
// and leave the heap dark.
TEST_F(RendererTest, SquashedShapesAreLitByTheirRealSlope) {
  ASSERT_NO_FATAL_FAILURE(
      load({mesh("Ground", "plane", {0, 0, 0}, {100, 1, 100}, kWhite),
            mesh("Heap", "cone", {0, 0.5f, 0}, {8, 1, 8}, kWhite), camera("Camera", {0, 30, 0}, {90, 0, 0})}));
  const auto px = draw();
  // 30 m up with a 60-degree view: about 21 pixels a metre. The slope 2 m west (towards the
  // sun), the ground 8 m west.
  const glm::ivec3 slope = gw::test::to_int(px.at(640 - 42, 360)), flat = gw::test::to_int(px.at(640 - 168, 360));
  const int slope_sum = slope.r + slope.g + slope.b, flat_sum = flat.r + flat.g + flat.b;
  EXPECT_GT(slope_sum, flat_sum * 9 / 10)
      << "slope " << gw::test::describe(glm::u8vec3(slope)) << ", ground " << gw::test::describe(glm::u8vec3(flat));
}

TEST_F(RendererTest, FarThingsFadeIntoTheSky) {
  const gw::Renderer::Settings& s = renderer_->settings();
  ASSERT_LT(s.fog_end, 900.0f) << "the case below needs the fog to end before the camera's far plane";
  struct Case {
    float distance;  // metres in front of the camera
    bool sky;
  };
  for (const Case& c : {Case{20, false}, Case{s.fog_start * 0.5f, false}, Case{(s.fog_end + 900.0f) * 0.5f, true}}) {
    SCOPED_TRACE("box at " + std::to_string(c.distance) + " m");
    ASSERT_NO_FATAL_FAILURE(load({mesh("Box", "box", {0, 0, c.distance}, glm::vec3(c.distance * 0.2f), kRed),
                                  camera("Camera", {0, 0, 0}, {0, 0, 0})}));
    const auto px = draw();
    EXPECT_EQ(gw::test::near_colour(px.at(640, 360), gw::test::to_bytes(kSky)), c.sky)
        << gw::test::describe(px.at(640, 360));
  }
}

// Nothing but sky in an empty scene, seen four ways: the sun's disc where the sun is, clouds in
// part of the sky overhead, a deeper blue above than at the horizon, and the horizon's colour all
// the way down below it.
TEST_F(RendererTest, TheSkyHasItsSunCloudsAndADeeperBlueOverhead) {
  // How much bluer than red a pixel is (0..255): the horizon is pale, the sky overhead deep.
  auto blueness = [](glm::u8vec3 c) { return static_cast<int>(c.b) - static_cast<int>(c.r); };
  const int horizon_blueness = static_cast<int>(std::lround((kSky.b - kSky.r) * 255.0f));
  struct Case {
    const char* name;
    float pitch;  // degrees, up is negative
    std::function<void(const gw::PixelBuffer&)> check;
  };
  const Case cases[] = {
      {"the sun straight ahead, 30 degrees up", -30.0f,
       [](const gw::PixelBuffer& px) {
         const glm::u8vec3 c = px.at(640, 360);
         EXPECT_TRUE(c.r > 235 && c.g > 230 && c.b > 210) << "the sun's disc: " << gw::test::describe(c);
       }},
      {"looking 50 degrees up, away from the sun", -50.0f,
       [&](const gw::PixelBuffer& px) {
         int cloud = 0, clear = 0, n = 0;
         for (int y = 0; y < 720; y += 8)
           for (int x = 0; x < 1280; x += 8, ++n) {
             const glm::u8vec3 c = px.at(x, y);
             if (c.r > 200 && c.g > 200 && c.b > 200 && blueness(c) < 40) ++cloud;
             if (blueness(c) > horizon_blueness + 30) ++clear;
           }
         EXPECT_GT(cloud, n / 20) << "clouds in part of the sky";
         EXPECT_GT(clear, n / 5) << "and deep blue sky between them";
       }},
      {"level", 0.0f,
       [&](const gw::PixelBuffer& px) {
         EXPECT_GT(blueness(px.at(640, 20)), blueness(px.at(640, 355)) + 10) << "bluer above the horizon";
         EXPECT_TRUE(gw::test::near_colour(px.at(640, 700), gw::test::to_bytes(kSky)))
             << "below the horizon: " << gw::test::describe(px.at(640, 700));
       }},
      {"looking straight down", 90.0f,
       [&](const gw::PixelBuffer& px) {
         for (glm::ivec2 p : {glm::ivec2(640, 360), glm::ivec2(5, 5), glm::ivec2(1275, 715)})
           EXPECT_TRUE(gw::test::near_colour(px.at(p.x, p.y), gw::test::to_bytes(kSky)))
               << p.x << "," << p.y << ": " << gw::test::describe(px.at(p.x, p.y));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sun 30 degrees up, straight ahead of the camera (which looks along +Z) or behind it.
    const bool ahead = c.pitch == -30.0f;
    renderer_->settings().sun_direction = -glm::vec3(0.0f, 0.5f, ahead ? 0.866f : -0.866f);
    // json::array: a braced list of one object is that object itself to clang, not a list.
    ASSERT_NO_FATAL_FAILURE(load(json::array({camera("Camera", {0, 2, 0}, {c.pitch, 0, 0})})));
    c.check(draw());
  }
}

// A red box in front of the camera, on the ground; when it is not drawn, the ground shows.
struct VisibilityCase {
  const char* name;
  const char* mesh;
  bool visible, enabled, object_active, parent_active;
  bool drawn;
};

void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << c.name; }

const VisibilityCase kVisibilityCases[] = {
    {"Drawn", "box", true, true, true, true, true},
    {"NotVisible", "box", false, true, true, true, false},
    {"ComponentDisabled", "box", true, false, true, true, false},
    {"ObjectInactive", "box", true, true, false, true, false},
    {"ParentInactive", "box", true, true, true, false, false},
    {"UnknownMesh", "cube", true, true, true, true, false},
};

class VisibilityTest : public RendererTest, public testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityTest, OnlyLiveVisibleKnownMeshesDraw) {
  const VisibilityCase& c = GetParam();
  json box = mesh("Box", c.mesh, {0, 1, 0}, glm::vec3(2), kRed);
  box["components"][0]["visible"] = c.visible;
  box["components"][0]["enabled"] = c.enabled;
  box["active"] = c.object_active;
  json holder = {{"name", "Holder"}, {"active", c.parent_active}, {"children", json::array({box})}};
  gw::log::Capture log;
  ASSERT_NO_FATAL_FAILURE(load({ground(), holder, camera("Camera", kYardEye, kYardLook)}));
  draw();
  const auto px = draw();
  const std::initializer_list<Named> palette = {{"red", kRed}, {"ground", kGround}, {"sky", kSky}};
  EXPECT_EQ(seen(px.at(640, 360), palette), c.drawn ? "red" : "ground");
  EXPECT_EQ(renderer_->last_frame().meshes_drawn, c.drawn ? 2 : 1);

  const bool unknown = std::string(c.mesh) != "box";
  const std::string line = "/Holder/Box: MeshRenderer: unknown mesh \"cube\", drawing nothing";
  EXPECT_EQ(log.count(line), unknown ? 1 : 0) << "said once, not every frame";
  const auto problems = gw::check_scene(engine_);
  EXPECT_EQ(problems.size(), unknown ? 1u : 0u);
  if (unknown && !problems.empty()) {
    EXPECT_NE(problems[0].find("unknown mesh \"cube\""), std::string::npos) << problems[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Visibility, VisibilityTest, testing::ValuesIn(kVisibilityCases),
                         [](const testing::TestParamInfo<VisibilityCase>& i) { return std::string(i.param.name); });

TEST_F(RendererTest, ScreenshotAtPresentIsTakenBeforeTheSwapAndOnlyOnce) {
  ASSERT_NO_FATAL_FAILURE(
      load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed), camera("Camera", kYardEye, kYardLook)}));
  engine_.add_system(renderer_.get());
  const gw::test::TempDir dir("gw-renderer");
  const std::string path = dir / "present.png";
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(renderer_->screenshot_result().has_value()) << "none asked for";
  renderer_->save_png_at_present(path);
  engine_.frame(gw::test::kFrame);
  ASSERT_EQ(renderer_->screenshot_result(), std::optional<bool>(true));
  const auto png = gw::PixelBuffer::load_png(path);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(seen(png->at(640, 360), {{"red", kRed}, {"ground", kGround}, {"sky", kSky}}), "red");
  EXPECT_EQ(seen(png->at(640, 0), {{"red", kRed}, {"ground", kGround}, {"sky", kSky}}), "sky");

  std::filesystem::remove(path);
  engine_.frame(gw::test::kFrame);
  EXPECT_FALSE(std::filesystem::exists(path));
  engine_.remove_system(renderer_.get());
}

TEST_F(RendererTest, SavingToAnUnwritablePlaceFailsWithALogLine) {
  // A folder that is not there fails at the open; a full disk only when the bytes are written.
  for (const char* path : {"/nonexistent-folder/shot.png", "/dev/full"}) {
    SCOPED_TRACE(path);
    if (std::string(path) == "/dev/full" && !std::filesystem::exists(path)) continue;
    gw::log::Capture log;
    renderer_->draw_scene();
    EXPECT_FALSE(renderer_->save_png(path));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().back().find(std::string("cannot save ") + path), std::string::npos) << log.lines().back();
  }
}

// Where a world point shows on the 1280x720 picture of a camera at `eye` turned by `euler`
// (degrees: pitch down, then yaw about Y), with the Camera's default lens.
glm::ivec2 on_screen(glm::vec3 world, glm::vec3 eye, glm::vec3 euler) {
  const float pitch = glm::radians(euler.x), yaw = glm::radians(euler.y);
  const glm::vec3 forward(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
  const glm::mat4 vp = glm::perspectiveLH_NO(glm::radians(60.0f), 1280.0f / 720.0f, 0.3f, 1000.0f) *
                       glm::lookAtLH(eye, eye + forward, glm::vec3(0, 1, 0));
  const glm::vec4 clip = vp * glm::vec4(world, 1.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {static_cast<int>(std::lround((ndc.x * 0.5f + 0.5f) * 1280.0f)),
          static_cast<int>(std::lround((0.5f - ndc.y * 0.5f) * 720.0f))};
}

int brightness(glm::u8vec3 c) { return c.r + c.g + c.b; }

using Quality = gw::Renderer::Quality;

const Quality kNewQualities[] = {Quality::Low, Quality::Medium, Quality::High};

std::string quality_case_name(const testing::TestParamInfo<Quality>& i) { return gw::Renderer::quality_name(i.param); }

TEST(RendererQuality, NamesReadBackAndNothingElseIsAQuality) {
  for (Quality q : gw::Renderer::kQualities) EXPECT_EQ(gw::Renderer::parse_quality(gw::Renderer::quality_name(q)), q);
  for (const char* bad : {"", "Medium", "ultra", "low ", "mediu"})
    EXPECT_FALSE(gw::Renderer::parse_quality(bad)) << bad;
  // Each step up spends more on the picture, and low draws below the window's size.
  const auto low = gw::Renderer::profile(Quality::Low), medium = gw::Renderer::profile(Quality::Medium),
             high = gw::Renderer::profile(Quality::High);
  EXPECT_LT(low.render_scale, 1.0f);
  EXPECT_LT(medium.render_scale, high.render_scale);
  EXPECT_EQ(high.render_scale, 1.0f);
  EXPECT_LT(low.shadow_map, medium.shadow_map);
  EXPECT_LT(medium.shadow_map, high.shadow_map);
  EXPECT_LT(low.fog_end, high.fog_end);
  EXPECT_EQ(gw::Renderer(*gw::test::open_test_window(nullptr)).quality(), Quality::Medium) << "the default";
}

class QualityTest : public RendererTest, public testing::WithParamInterface<Quality> {
protected:
  void SetUp() override {
    RendererTest::SetUp();
    if (renderer_) renderer_->set_quality(GetParam());
  }
};

// A slab on a post 4 m above the ground, seen from the side the sun shines towards: its shadow
// on the ground is darker than the same ground a few metres off in the sun, at every quality
// (the old look had no shadows: the same test on it finds none).
TEST_P(QualityTest, TheSlabThrowsAShadowOnTheGround) {
  const glm::vec3 eye{0, 12, 16}, look{40, 180, 0};
  const float h = 4.0f;
  load({mesh("Ground", "plane", {0, 0, 0}, {200, 1, 200}, kWhite), mesh("Slab", "box", {0, h, 0}, {3, 0.3f, 3}, kRed),
        camera("Camera", eye, look)});
  const auto px = draw();
  const glm::vec3 sun = gw::Renderer::Settings{}.sun_direction;
  const glm::vec3 shadow = glm::vec3(0, h, 0) + sun * (h / -sun.y);  // where the slab's middle falls
  const glm::ivec2 in_shadow = on_screen(shadow, eye, look),
                   in_sun = on_screen(shadow + glm::vec3(-5, 0, 0), eye, look);
  const glm::ivec2 slab = on_screen({0, h + 0.15f, 0}, eye, look);
  ASSERT_EQ(seen(px.at(slab.x, slab.y), {{"red", kRed}, {"white", kWhite}}), "red") << "the slab is where it was put";
  EXPECT_LT(brightness(px.at(in_shadow.x, in_shadow.y)) * 10, brightness(px.at(in_sun.x, in_sun.y)) * 8)
      << "shadow " << gw::test::describe(px.at(in_shadow.x, in_shadow.y)) << ", sun "
      << gw::test::describe(px.at(in_sun.x, in_sun.y));
  EXPECT_GT(renderer_->last_frame().shadow_casters, 0);
  // The edge is softened where the quality filters it: between shadow and sun there are
  // shades of neither.
  if (gw::Renderer::profile(GetParam()).shadow_soft) {
    std::set<int> shades;
    for (int x = std::min(in_sun.x, in_shadow.x); x <= std::max(in_sun.x, in_shadow.x); ++x)
      shades.insert(brightness(px.at(x, in_shadow.y)));
    EXPECT_GE(shades.size(), 4u) << "a hard step from sun to shadow";
  }
}

// The shadows of what stands still are drawn once and kept; a slab that moves takes its shadow
// along (drawn every frame from then on, the kept ones left alone), is kept again once it has
// stood still for a while, and a destroyed one leaves no shadow behind. The wide ground box
// under it all casts nothing.
TEST_P(QualityTest, StillShadowsAreKeptAndAMovingOneFollowsItsSlab) {
  const glm::vec3 eye{0, 12, 16}, look{40, 180, 0};
  const float h = 4.0f;
  load({mesh("Ground", "box", {0, -0.5f, 0}, {200, 1, 200}, kWhite), mesh("Slab", "box", {0, h, 0}, {3, 0.3f, 3}, kRed),
        mesh("Post", "box", {-8, 1, 0}, {0.5f, 2, 0.5f}, kBlue), camera("Camera", eye, look)});
  const glm::vec3 sun = gw::Renderer::Settings{}.sun_direction;
  // Whether the ground where the slab's middle at `x` throws its shadow is darker than the
  // same ground 5 m further west, in the sun.
  auto shadow_under = [&](const gw::PixelBuffer& px, float x) {
    const glm::vec3 fall = glm::vec3(x, h, 0) + sun * (h / -sun.y);
    const glm::ivec2 a = on_screen(fall, eye, look), b = on_screen(fall + glm::vec3(-5, 0, 0), eye, look);
    return brightness(px.at(a.x, a.y)) * 10 < brightness(px.at(b.x, b.y)) * 8;
  };
  auto px = draw();
  EXPECT_TRUE(renderer_->last_frame().still_shadows_redrawn);
  EXPECT_EQ(renderer_->last_frame().shadow_casters, 2) << "the slab and the post; the ground casts nothing";
  EXPECT_TRUE(shadow_under(px, 0.0f));
  px = draw();
  EXPECT_FALSE(renderer_->last_frame().still_shadows_redrawn) << "nothing changed";
  EXPECT_TRUE(shadow_under(px, 0.0f)) << "the kept shadow is still there";

  gw::SceneObject& slab = *engine_.find("Slab");
  slab.transform().set_world_position({6, h, 0});
  px = draw();
  EXPECT_EQ(renderer_->last_frame().moving_casters, 1);
  EXPECT_TRUE(shadow_under(px, 6.0f)) << "the shadow went with the slab";
  EXPECT_FALSE(shadow_under(px, 0.0f)) << "and left the old place";
  int still_redrawn = 0;
  for (int i = 1; i <= 10; ++i) {
    slab.transform().set_world_position({6.0f + 0.3f * static_cast<float>(i), h, 0});
    px = draw();
    still_redrawn += renderer_->last_frame().still_shadows_redrawn ? 1 : 0;
    EXPECT_EQ(renderer_->last_frame().shadow_casters, 2);
  }
  EXPECT_EQ(still_redrawn, 0) << "the still shadows are kept while only the slab moves";
  px = draw();
  EXPECT_TRUE(shadow_under(px, 9.0f)) << "at most a frame behind, at any quality";

  for (int i = 0; i < 40 && renderer_->last_frame().moving_casters > 0; ++i) px = draw();
  EXPECT_EQ(renderer_->last_frame().moving_casters, 0) << "the slab stood still long enough";
  px = draw();
  EXPECT_TRUE(shadow_under(px, 9.0f));

  engine_.destroy(slab);
  px = draw();
  px = draw();
  EXPECT_FALSE(shadow_under(px, 9.0f)) << "a destroyed slab throws no shadow";
  EXPECT_EQ(renderer_->last_frame().shadow_casters, 1);
}

TEST_F(RendererTest, TheOldLookHasNoShadow) {
  renderer_->set_quality(Quality::Legacy);
  const glm::vec3 eye{0, 12, 16}, look{40, 180, 0};
  const float h = 4.0f;
  load({mesh("Ground", "plane", {0, 0, 0}, {200, 1, 200}, kWhite), mesh("Slab", "box", {0, h, 0}, {3, 0.3f, 3}, kRed),
        camera("Camera", eye, look)});
  const auto px = draw();
  const glm::vec3 sun = gw::Renderer::Settings{}.sun_direction;
  const glm::vec3 shadow = glm::vec3(0, h, 0) + sun * (h / -sun.y);
  const glm::ivec2 a = on_screen(shadow, eye, look), b = on_screen(shadow + glm::vec3(-5, 0, 0), eye, look);
  EXPECT_LT(std::abs(brightness(px.at(a.x, a.y)) - brightness(px.at(b.x, b.y))), 6);
}

// Standing 2 m above a ground that ends 100 m ahead, looking level at the horizon: down the
// middle column the picture goes from ground to sky without a step anywhere (the old look shows
// the ground's edge against the sky as a jump of most of the way from one to the other).
int largest_step_down_the_middle(const gw::PixelBuffer& px) {
  int largest = 0;
  for (int y = 300; y < 460; ++y) {
    const glm::ivec3 d = glm::abs(gw::test::to_int(px.at(640, y + 1)) - gw::test::to_int(px.at(640, y)));
    largest = std::max({largest, d.r, d.g, d.b});
  }
  return largest;
}

TEST_P(QualityTest, TheGroundNeverEndsInSight) {
  load({ground(), camera("Camera", {0, 2, 0}, {0, 0, 0})});
  const auto px = draw();
  EXPECT_EQ(seen(px.at(640, 715), {{"ground", kGround}, {"sky", kSky}}), "ground");
  EXPECT_EQ(seen(px.at(640, 300), {{"ground", kGround}, {"sky", kSky}}), "sky");
  EXPECT_LT(largest_step_down_the_middle(px), 45);
}

TEST_F(RendererTest, TheOldLookShowsTheGroundsEdge) {
  renderer_->set_quality(Quality::Legacy);
  load({ground(), camera("Camera", {0, 2, 0}, {0, 0, 0})});
  EXPECT_GT(largest_step_down_the_middle(draw()), 90);
}

// What the main view leaves out, and what it must not: a box behind the camera, beside the
// view, beyond the fog; a wall whose middle is behind the camera but which runs on into view.
struct CullCase {
  const char* name;
  glm::vec3 position, scale;
  bool drawn;
};

const CullCase kCullCases[] = {
    {"InFront", {0, 1, 0}, glm::vec3(2), true},
    {"BehindTheCamera", {0, 1, -30}, glm::vec3(2), false},
    {"BesideTheView", {80, 1, 0}, glm::vec3(2), false},
    {"BeyondTheFog", {0, 1, 900}, glm::vec3(20), false},
    {"MiddleBehindButReachingIntoView", {0, 1, -20}, {2, 2, 60}, true},
};

class CullTest : public RendererTest, public testing::WithParamInterface<CullCase> {};

TEST_P(CullTest, OnlyWhatTheViewCanSeeIsDrawn) {
  const CullCase& c = GetParam();
  load({ground(), mesh("Box", "box", c.position, c.scale, kRed), camera("Camera", kYardEye, kYardLook)});
  const auto px = draw();
  EXPECT_EQ(renderer_->last_frame().meshes_drawn, c.drawn ? 2 : 1);
  EXPECT_EQ(renderer_->last_frame().meshes_culled, c.drawn ? 0 : 1);
  if (c.drawn) {
    EXPECT_EQ(seen(px.at(640, 360), {{"red", kRed}, {"ground", kGround}, {"sky", kSky}}), "red")
        << gw::test::describe(px.at(640, 360));
  }
}

INSTANTIATE_TEST_SUITE_P(Cull, CullTest, testing::ValuesIn(kCullCases),
                         [](const testing::TestParamInfo<CullCase>& i) { return std::string(i.param.name); });

// Round things far off are drawn with fewer segments; near ones, and boxes anywhere, as they are.
struct DetailCase {
  const char* name;
  const char* kind;
  glm::vec3 position;
  bool coarse;
};

const DetailCase kDetailCases[] = {
    {"NearCylinder", "cylinder", {0, 1, 0}, false},
    {"FarCylinder", "cylinder", {0, 1, 150}, true},
    {"FarSphere", "sphere", {0, 1, 150}, true},
    {"FarBox", "box", {0, 1, 150}, false},
};

class DetailTest : public RendererTest, public testing::WithParamInterface<DetailCase> {};

TEST_P(DetailTest, RoundThingsSeenSmallGoWithFewerSegments) {
  const DetailCase& c = GetParam();
  load({ground(), mesh("Thing", c.kind, c.position, glm::vec3(2), kRed), camera("Camera", kYardEye, kYardLook)});
  draw();
  ASSERT_EQ(renderer_->last_frame().meshes_drawn, 2);
  EXPECT_EQ(renderer_->last_frame().meshes_coarse, c.coarse ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(RenderDetail, DetailTest, testing::ValuesIn(kDetailCases),
                         [](const testing::TestParamInfo<DetailCase>& i) { return std::string(i.param.name); });

// At every quality the picture fills the window with the scene where it stands (low draws it
// smaller and stretches it), and the minimap stays sharp in its corner.
TEST_P(QualityTest, TheYardFillsTheWindow) {
  load({ground(),
        mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
        mesh("Blue", "box", {-5, 1, 0}, glm::vec3(2), kBlue),
        {{"name", "Truck"}, {"position", v3({0, 0, 0})}},
        {{"name", "Map"},
         {"components", json::array({{{"type", "Minimap"}, {"target", "/Truck"}, {"view_size", 60.0}}})}},
        camera("Camera", kYardEye, kYardLook)});
  const auto px = draw();
  ASSERT_EQ(px.width(), 1280);
  ASSERT_EQ(px.height(), 720);
  const std::initializer_list<Named> palette = {{"red", kRed}, {"blue", kBlue}, {"ground", kGround}, {"sky", kSky}};
  EXPECT_EQ(seen(px.at(640, 360), palette), "red");
  EXPECT_EQ(seen(px.at(640, 715), palette), "ground");
  EXPECT_EQ(seen(px.at(5, 5), palette), "sky");
  const glm::ivec2 blue = on_screen({-5, 1, -1}, kYardEye, kYardLook);
  EXPECT_EQ(seen(px.at(blue.x, blue.y), palette), "blue");
  const gw::Renderer::Rect r = gw::Renderer::minimap_rect({1280, 720});
  EXPECT_TRUE(gw::test::near_colour(px.at(r.x, r.y + r.height / 2), gw::test::to_bytes(kBorder)))
      << "the map's border is drawn at the window's pixels";
  EXPECT_EQ(seen(px.at(r.x + r.width / 2, r.y + r.height / 2), palette), "red");
}

// The game makes its window with depths only for a quality at full scale, where the view is drawn
// straight into it; elsewhere the view is drawn into a picture of its own and laid on. A quality
// chosen later in Settings draws in the window there is: both windows show the same picture.
TEST_P(QualityTest, AWindowWithDepthsAndOneWithoutShowTheSamePicture) {
  load({ground(),
        mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
        mesh("Blue", "box", {-5, 1, 0}, glm::vec3(2), kBlue),
        mesh("Post", "cylinder", {3, 2, 2}, {0.5f, 4, 0.5f}, kYellow),
        {{"name", "Truck"}, {"position", v3({0, 0, 0})}},
        {{"name", "Map"},
         {"components", json::array({{{"type", "Minimap"}, {"target", "/Truck"}, {"view_size", 60.0}}})}},
        camera("Camera", kYardEye, kYardLook)});
  const gw::PixelBuffer without = draw();
  GLint type = -1, bits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  EXPECT_EQ(type, GL_NONE) << "a window has no depths unless asked";

  renderer_.reset();  // one window and its context at a time
  window_ = gw::test::open_test_window(&error_, 1280, 720, true);
  ASSERT_TRUE(window_) << error_;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
  EXPECT_GE(bits, 16) << "asked for, it has them";
  renderer_ = std::make_unique<gw::Renderer>(*window_);
  renderer_->draw_engine(engine_);
  renderer_->set_quality(GetParam());
  const gw::PixelBuffer with = draw();

  ASSERT_EQ(with.width(), without.width());
  ASSERT_EQ(with.height(), without.height());
  // Where a stretch is not a whole number of pixels a texel, the software renderer's two ways
  // of laying a picture may round a texel's edge to the next pixel: a pixel matches when it or
  // a neighbour of it in the other picture has its colour.
  EXPECT_EQ(gw::test::pixels_differing(with, without, 2, 1), 0) << "pixels that differ between the two windows";
}

INSTANTIATE_TEST_SUITE_P(Qualities, QualityTest, testing::ValuesIn(kNewQualities), quality_case_name);

// The minimap's kept picture slides under the map as the target drives, and is drawn anew
// within a few frames, so that what changed in the scene shows on the map.
TEST_F(RendererTest, TheMinimapSlidesItsKeptPictureAndRedrawsItSoon) {
  load({ground(),
        mesh("Pad", "box", kPad, {8, 0.5f, 8}, kMagenta),
        mesh("East", "box", kPad + glm::vec3(15, 0, 0), glm::vec3(4), kCyan),
        {{"name", "Truck"}, {"position", v3(kPad)}},
        {{"name", "Map"},
         {"components", json::array({{{"type", "Minimap"}, {"target", "/Truck"}, {"view_size", 60.0}}})}},
        camera("Camera", kYardEye, kYardLook)});
  const std::initializer_list<Named> palette = {{"magenta", kMagenta}, {"cyan", kCyan}, {"ground", kGround}};
  const gw::Renderer::Rect r = gw::Renderer::minimap_rect({1280, 720});
  const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  auto metres = [&](float m) { return static_cast<int>(std::lround(static_cast<float>(r.width) * m / 60.0f)); };
  auto px = draw();
  ASSERT_TRUE(renderer_->last_frame().minimap_redrawn) << "the first frame has nothing kept";
  EXPECT_EQ(seen(px.at(cx + metres(15), cy), palette), "cyan");

  engine_.find("Truck")->transform().set_world_position(kPad + glm::vec3(6, 0, 0));
  px = draw();
  ASSERT_FALSE(renderer_->last_frame().minimap_redrawn) << "6 m is within the kept picture";
  EXPECT_EQ(seen(px.at(cx - metres(6), cy), palette), "magenta") << "the pad is now 6 m west of the truck";
  EXPECT_EQ(seen(px.at(cx + metres(9), cy), palette), "cyan");
  EXPECT_EQ(seen(px.at(cx + metres(3), cy), palette), "ground");

  engine_.destroy(*engine_.find("East"));
  bool redrawn = false;
  for (int i = 0; i < gw::Renderer::profile(renderer_->quality()).minimap_every && !redrawn; ++i) {
    px = draw();
    redrawn = renderer_->last_frame().minimap_redrawn;
  }
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(seen(px.at(cx + metres(9), cy), palette), "ground") << "the destroyed marker is gone from the map";

  engine_.find("Truck")->transform().set_world_position(kPad + glm::vec3(0, 0, 40));
  draw();
  EXPECT_TRUE(renderer_->last_frame().minimap_redrawn) << "40 m is beyond the kept picture";
}

}  // namespace
