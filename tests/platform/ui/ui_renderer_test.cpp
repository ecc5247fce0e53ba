// The UI drawn over the scene: real pixels from a hidden window on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <memory>
#include <set>

#include "../render/render_test_support.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "platform/ui/ui_system.hpp"
#include "test_support.hpp"
#include "ui_test_support.hpp"

namespace {

using gw::test::at;
using gw::test::json;

const glm::ivec3 kSky = gw::test::to_bytes({0.56f, 0.74f, 0.90f});  // the renderer's clear colour

// Makes an object from a rect and an Image. The keys in more are merged last, so they add to the
// image or replace what it has: {"alpha", 0.5} adds a field, and a "color" there would win over
// colour.
json box(const std::string& name, json rect, glm::vec3 colour, json more = json::object()) {
  json image = {{"type", "Image"}, {"color", {colour.r, colour.g, colour.b}}};
  image.update(more);
  return {{"name", name}, {"components", json::array({rect, image})}};
}

// Each test loads a scene, calls draw() and checks pixels or last_frame(). The engine runs the UI
// system as one of its systems, and ui_renderer_ reads that same system when it draws, so pointer
// calls on ui_ show in the next picture.
class UiPixels : public testing::Test {
protected:
  // The order matters: the renderers and the UI system are built from the window and the engine,
  // and ui_renderer_ also needs ui_. A skip returns from here with the later pointers still null.
  void SetUp() override {
    window_ = gw::test::open_test_window(&error_);
    if (!window_) GTEST_SKIP() << "no offscreen OpenGL context: " << error_;
    renderer_ = std::make_unique<gw::Renderer>(*window_);
    renderer_->draw_engine(engine_);
    ui_ = std::make_unique<gw::UiSystem>(engine_);
    ui_->attach(*window_);
    ui_renderer_ = std::make_unique<gw::UiRenderer>(*window_, *ui_, GW_ASSETS_DIR);
    engine_.add_system(ui_.get());
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too, when ui_ is still null. Otherwise the system is
    // taken out of the engine before the members are destroyed.
    if (ui_) engine_.remove_system(ui_.get());
  }
  void load(json children) {
    // ASSERT_TRUE leaves only this function, not the test that called it, so callers wrap load()
    // in ASSERT_NO_FATAL_FAILURE to stop there.
    ASSERT_TRUE(engine_.load_scene_json(gw::test::scene(json::array({gw::test::canvas("C", std::move(children))}))));
  }
  // A frame of the game, then the picture: the scene, the UI over it.
  gw::PixelBuffer draw() {
    // The engine's frame comes first, so that changes made since the last picture are in this one.
    // The pixels are read after present(), once the UI lies over the scene.
    engine_.frame(gw::test::kFrame);
    ui_renderer_->draw_scene();
    renderer_->draw_scene();
    ui_renderer_->present();
    return renderer_->read_pixels();
  }
  bool near(const gw::PixelBuffer& p, int x, int y, glm::ivec3 want, int tolerance = 3) {
    return gw::test::near_colour(p.at(x, y), want, tolerance);
  }

  std::string error_;
  // Members are destroyed in reverse order, so ui_renderer_ goes before the ui_ it refers to, and
  // the window outlasts both renderers.
  std::unique_ptr<gw::Window> window_;
  std::unique_ptr<gw::Renderer> renderer_;
  std::unique_ptr<gw::UiSystem> ui_;
  std::unique_ptr<gw::UiRenderer> ui_renderer_;
  gw::Engine engine_;
};

TEST_F(UiPixels, ImagesInDrawingOrderOverTheScene) {
  // Red spans x 100 to 300 and Blue 200 to 400, so they overlap from 200 to 300. Bar spans 100 to
  // 500, and a fill of 0.25 ends at x = 200.
  ASSERT_NO_FATAL_FAILURE(
      load(json::array({box("Red", at(100, 100, 200, 100), {1, 0, 0}), box("Blue", at(200, 100, 200, 100), {0, 0, 1}),
                        box("HalfGreen", at(500, 100, 100, 100), {0, 1, 0}, {{"alpha", 0.5}}),
                        box("Bar", at(100, 300, 400, 40), {1, 1, 0}, {{"fill_amount", 0.25}})})));
  const gw::PixelBuffer p = draw();
  EXPECT_TRUE(near(p, 150, 150, {255, 0, 0})) << gw::test::describe(p.at(150, 150));
  EXPECT_TRUE(near(p, 250, 150, {0, 0, 255})) << "the later sibling is on top";
  // Half sky and half green comes to about (71, 222, 115). Blending rounds, hence the slightly
  // wider tolerance.
  EXPECT_TRUE(near(p, 550, 150, glm::ivec3(glm::vec3(kSky) * 0.5f + glm::vec3(0, 255, 0) * 0.5f), 4))
      << gw::test::describe(p.at(550, 150));
  EXPECT_TRUE(near(p, 150, 320, {255, 255, 0})) << "the filled quarter of the bar";
  EXPECT_TRUE(near(p, 300, 320, kSky)) << "the empty rest of it";
  EXPECT_TRUE(near(p, 50, 50, kSky));
}

TEST_F(UiPixels, ButtonsLookPressedWhileHeldAndGreyWhileTheyIgnoreTaps) {
  json yellow = {{"color", {1.0, 0.8, 0.0}}};
  ASSERT_NO_FATAL_FAILURE(load(json::array({
      {{"name", "Live"},
       {"components", json::array({at(100, 100, 100, 100),
                                   {{"type", "Image"}, {"color", {1.0, 0.8, 0.0}}},
                                   {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}}})}},
      {{"name", "Off"},
       {"components",
        json::array({at(300, 100, 100, 100),
                     {{"type", "Image"}, {"color", {1.0, 0.8, 0.0}}},
                     {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}, {"interactable", false}}})}},
  })));
  // Taken before the press, as the yardstick for the held picture of the same pixel.
  const glm::u8vec3 idle = draw().at(150, 150);
  ui_->pointer_down(1, {150, 150});
  const glm::u8vec3 held = draw().at(150, 150);
  const glm::u8vec3 grey = draw().at(350, 150);
  // Yellow lives in red and green, so their sum measures its brightness. The bytes are promoted to
  // int, so 255 + 204 gives 459 and does not wrap.
  EXPECT_LT(held.r + held.g, idle.r + idle.g - 60) << "darker while held: " << gw::test::describe(held);
  // The gap between the strongest and weakest channel is 0 for a pure grey and 255 for the
  // button's own yellow (255, 204, 0).
  const int spread = std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b});
  EXPECT_LT(spread, 60) << "mostly grey: " << gw::test::describe(grey);
  ui_->pointer_up(1, {150, 150});
}

TEST_F(UiPixels, SpritesFromTheTexturesFolderAndAPlainColourWhereOneIsMissing) {
  // Capturing starts before the scene loads, so a message about the missing picture is caught
  // whether it comes on loading or on drawing.
  gw::log::Capture log;
  ASSERT_NO_FATAL_FAILURE(
      load(json::array({box("Stripes", at(0, 0, 256, 64), {1, 1, 1}, {{"sprite", "hazard"}, {"tiled", true}}),
                        box("Missing", at(0, 100, 100, 100), {0, 1, 0}, {{"sprite", "no_such_picture"}})})));
  // Two frames are drawn so that a message repeated every frame would be counted twice below.
  gw::PixelBuffer p = draw();
  p = draw();
  std::set<int> shades;
  // Walks along the middle of the 64 px high strip. Dividing red by 64 leaves four bands, so
  // yellow near 255 falls in band 3 and black in band 0, while small differences in shade vanish.
  for (int x = 0; x < 256; x += 3) shades.insert(p.at(x, 32).r / 64);
  EXPECT_GE(shades.size(), 2u) << "yellow and black stripes";
  EXPECT_TRUE(near(p, 50, 150, {0, 255, 0}));
  int said = 0;
  for (const auto& l : log.lines()) said += l.find("no_such_picture") != std::string::npos;
  EXPECT_EQ(said, 1) << "said once, not every frame";
}

TEST_F(UiPixels, TextIsBakedAtTheSizeItIsDrawnAt) {
  ASSERT_NO_FATAL_FAILURE(load(json::array(
      {{{"name", "Words"},
        {"components",
         json::array({at(0, 0, 640, 100),
                      {{"type", "Text"}, {"text", "GROUNDWORKS"}, {"size", 40}, {"color", {0, 0, 0}}}})}}})));
  for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(960, 540)}) {
    window_->set_size(size.x, size.y);
    const gw::PixelBuffer p = draw();
    int ink = 0;
    // A seventh of the height and half the width cover the text's 640x100 rect at both sizes: 102
    // rows for 100, then 77 for 75. The sky's red is about 143, so the limit of 60 counts just the
    // black letters.
    for (int y = 0; y < size.y / 7; ++y)
      for (int x = 0; x < size.x / 2; ++x) ink += p.at(x, y).r < 60;
    EXPECT_GT(ink, 200) << size.x;
    const int px = size.x == 1280 ? 40 : 30;  // 40 reference px at 1 and at 0.75 screen px each
    EXPECT_EQ(ui_renderer_->fonts().get(true, px)->FontSize, float(px)) << "baked at exactly that size, not scaled";
  }
}

// The UI keeps its own picture and draws anew only what changed: after a run of changes the
// screen is what a UI drawn whole from scratch shows, and a frame where nothing changed draws
// nothing of it again.
TEST_F(UiPixels, WhatIsDrawnAnewOnlyWhereItChangedMatchesAWholeDrawing) {
  const json words = {{"type", "Text"}, {"text", "20 m"}, {"size", 30}, {"color", {1, 1, 1}}};
  ASSERT_NO_FATAL_FAILURE(load(json::array(
      {box("Panel", at(100, 100, 300, 200), {0.2, 0.2, 0.3}, {{"alpha", 0.6}, {"corner_radius", 16}, {"shadow", 6}}),
       box("Knob", at(120, 400, 80, 80), {1.0, 0.8, 0.0}, {{"sprite", "knob"}}),
       {{"name", "Words"}, {"components", json::array({at(600, 100, 300, 60), words})}}})));
  // The first frame has everything to draw; the second is the one that must find nothing changed.
  draw();
  const gw::PixelBuffer still = draw();
  EXPECT_EQ(ui_renderer_->last_frame().redrawn_pixels, 0) << "nothing changed";
  // The panel alone covers 300 x 200 pixels, so a smaller count would mean that unchanged UI was
  // left out of the picture.
  EXPECT_GT(ui_renderer_->last_frame().laid_pixels, 300 * 200);
  EXPECT_LT(ui_renderer_->last_frame().laid_pixels, 1280 * 720 / 3) << "laid only where the UI is";
  EXPECT_TRUE(near(still, 50, 50, kSky)) << "no UI there";

  // A knob that slides, a text that counts down, a panel that fades: each a part of the screen.
  auto* knob = engine_.find("Knob")->get_component<gw::RectTransform>();
  auto* text = engine_.find("Words")->get_component<gw::Text>();
  auto* panel = engine_.find("Panel")->get_component<gw::Image>();
  for (int i = 0; i < 4; ++i) {
    // With i + 1 the knob moves in the first pass too: x goes 157, 194, 231, 268. Without a move
    // each time, the check for redrawn pixels would rest on the text alone.
    knob->set_offset({120.0f + 37.0f * static_cast<float>(i + 1), 400.0f});
    text->text = std::to_string(19 - i) + " m";  // as many letters: the same shapes
    draw();
    EXPECT_GT(ui_renderer_->last_frame().redrawn_pixels, 0) << i;
    EXPECT_LT(ui_renderer_->last_frame().redrawn_pixels, 1280 * 720 / 2) << "a part, not the whole: " << i;
  }
  // These fields are written directly, with no call to announce the change, so the next draw() has
  // to notice it by itself.
  panel->alpha = 0.3f;
  text->color = {1, 0, 0};
  const gw::PixelBuffer kept = draw();

  // The same UI drawn whole by a UiRenderer that has kept nothing.
  ui_renderer_.reset();
  // The old renderer was reset first because make_unique would otherwise build the new one while
  // the old still existed.
  ui_renderer_ = std::make_unique<gw::UiRenderer>(*window_, *ui_, GW_ASSETS_DIR);
  draw();
  const gw::PixelBuffer whole = draw();
  ASSERT_EQ(kept.width(), whole.width());
  // No tolerance here: a single stale or doubly blended pixel from the partial redraws fails the
  // test.
  EXPECT_EQ(gw::test::pixels_differing(kept, whole), 0) << "pixels that differ from the whole drawing";
}

TEST_F(UiPixels, F1OpensAndClosesTheInspector) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({box("Box", at(0, 0, 10, 10), {1, 1, 1})})));
  draw();
  EXPECT_FALSE(ui_renderer_->last_frame().inspector);
  // Zeroed, so the key press carries no repeat count.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F1;
  SDL_PushEvent(&e);
  // A pushed event just waits in SDL's queue until it is polled, and last_frame() tells of the
  // inspector only after another draw().
  window_->poll_events();
  draw();
  EXPECT_TRUE(ui_renderer_->last_frame().inspector);
  // SDL copies an event when it is pushed, so the same one can be sent again. No key-up comes
  // between: the key-down alone toggles.
  SDL_PushEvent(&e);
  window_->poll_events();
  draw();
  EXPECT_FALSE(ui_renderer_->last_frame().inspector);
}

}  // namespace
