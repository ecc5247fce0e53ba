// The renderer drawing real pixels on SDL's offscreen driver: a small yard scene comes out as a
// picture with sky, ground and boxes where they belong; the active camera is the one that draws;
// the minimap shows its target's surroundings north-up; sun, fog and visibility behave.
#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/render/camera.hpp"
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

TEST_F(RendererTest, YardSceneSavesAPictureOfSkyGroundAndBoxesWhereTheyStand) {
  load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
        mesh("Yellow", "box", {5, 1, 0}, glm::vec3(2), kYellow),  // +X: the right of the screen
        mesh("Blue", "box", {-5, 1, 0}, glm::vec3(2), kBlue), camera("Camera", kYardEye, kYardLook)});
  engine_.frame(gw::test::kFrame);
  renderer_->draw_scene();
  const gw::test::TempDir dir("gw-renderer");
  const std::string path = dir / "yard.png";
  ASSERT_TRUE(renderer_->save_png(path));
  const auto png = gw::PixelBuffer::load_png(path);
  ASSERT_TRUE(png.has_value()) << path;
  ASSERT_EQ(png->width(), 1280);
  ASSERT_EQ(png->height(), 720);

  const std::initializer_list<Named> palette = {{"sky", kSky},   {"ground", kGround}, {"red", kRed},
                                                {"blue", kBlue}, {"yellow", kYellow}};
  for (int x = 0; x < png->width(); x += 37)
    ASSERT_TRUE(gw::test::near_colour(png->at(x, 0), gw::test::to_bytes(kSky)))
        << "top row, x " << x << ": " << gw::test::describe(png->at(x, 0));
  EXPECT_EQ(seen(png->at(640, 360), palette), "red") << gw::test::describe(png->at(640, 360));
  EXPECT_EQ(seen(png->at(640, 715), palette), "ground") << gw::test::describe(png->at(640, 715));

  std::set<std::string> left, right;
  for (int x = 0; x < png->width(); ++x) (x < 640 ? left : right).insert(seen(png->at(x, 360), palette));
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
  load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
        mesh("Blue", "box", {100, 1, 0}, glm::vec3(2), kBlue), a, b});
  const auto px = draw();
  EXPECT_EQ(seen(px.at(640, 360), {{"red", kRed}, {"blue", kBlue}, {"ground", kGround}, {"sky", kSky}}), c.expect)
      << gw::test::describe(px.at(640, 360));
  EXPECT_EQ(renderer_->last_frame().default_view, c.default_view);
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraSwitchTest, testing::ValuesIn(kCameraCases),
                         [](const testing::TestParamInfo<CameraCase>& i) { return std::string(i.param.name); });

TEST_F(RendererTest, SwitchingCamerasMidGameChangesTheViewOnTheNextFrame) {
  load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed),
        mesh("Blue", "box", {100, 1, 0}, glm::vec3(2), kBlue), camera("Cab", kYardEye, kYardLook),
        camera("Crane", kYardEye + glm::vec3(100, 0, 0), kYardLook)});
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
  load(objects);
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
  load({shape, camera("Camera", {0, 5, -5}, {45, 0, 0})});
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
  load({mesh("Ground", "plane", {0, 0, 0}, {100, 1, 100}, kWhite), mesh("Heap", "cone", {0, 0.5f, 0}, {8, 1, 8}, kWhite),
        camera("Camera", {0, 30, 0}, {90, 0, 0})});
  const auto px = draw();
  // 30 m up with a 60-degree view: about 21 pixels a metre. The slope 2 m west (towards the
  // sun), the ground 8 m west.
  const glm::ivec3 slope = gw::test::to_int(px.at(640 - 42, 360)), flat = gw::test::to_int(px.at(640 - 168, 360));
  const int slope_sum = slope.r + slope.g + slope.b, flat_sum = flat.r + flat.g + flat.b;
  EXPECT_GT(slope_sum, flat_sum * 9 / 10) << "slope " << gw::test::describe(glm::u8vec3(slope)) << ", ground "
                                          << gw::test::describe(glm::u8vec3(flat));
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
    load({mesh("Box", "box", {0, 0, c.distance}, glm::vec3(c.distance * 0.2f), kRed),
          camera("Camera", {0, 0, 0}, {0, 0, 0})});
    const auto px = draw();
    EXPECT_EQ(gw::test::near_colour(px.at(640, 360), gw::test::to_bytes(kSky)), c.sky)
        << gw::test::describe(px.at(640, 360));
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
  load({ground(), holder, camera("Camera", kYardEye, kYardLook)});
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
  load({ground(), mesh("Red", "box", {0, 1, 0}, glm::vec3(2), kRed), camera("Camera", kYardEye, kYardLook)});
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
  EXPECT_TRUE(gw::test::near_colour(png->at(640, 0), gw::test::to_bytes(kSky)));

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

}  // namespace
