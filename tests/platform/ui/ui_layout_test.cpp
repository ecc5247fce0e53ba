// Where UI elements land on screen, and in which order they are drawn and tapped.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"
#include "ui_test_support.hpp"

namespace {

using gw::UiRect;
using gw::test::json;

// Checks UI layout from the smallest piece up: a RectTransform against one parent rectangle, a
// Canvas's scale, then whole JSON scenes through UiLayout::build, with taps sent through UiSystem
// to show that they agree with the drawing. The PlaceCase rows feed the Place tests. The Layout
// fixture keeps one engine and builds the element list afresh for each query, so a change made to
// a live component shows in the next one. That rebuild also replaces the shared list, so a
// reference from element() lasts only until the next call.
struct PlaceCase {
  const char* name;
  std::vector<float> amin, amax, pivot, offset, size;
  UiRect want;  // in a 1000x500 parent at (100, 50), scale 2
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside PlaceCase;
// without it a failing case is printed as raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// The parent spans x 100..1100 and y 50..550; reference pixels count double.
const PlaceCase kPlaceCases[] = {
    {"CentredBox", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{500, 250}, {700, 350}}},
    {"TopLeftCornerInset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{120, 90}, {320, 190}}},
    {"BottomRightCornerInset", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {{880, 410}, {1080, 510}}},
    {"StretchedWithInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {{140, 70}, {1060, 530}}},
    {"BarAlongTheTop", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30}, {{100, 50}, {1100, 110}}},
    {"RightHalfMovedUp", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, -10}, {0, 0}, {{600, 30}, {1100, 530}}},
    {"NegativeSizeIsEmptyNotInsideOut",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {-30, 10},
     {{600, 290}, {600, 310}}},
    {"WrongLengthPairsFallBackToTheirDefaults",
     {0.5f},
     {0.5f, 0.5f, 0.5f},
     {},
     {0, 0},
     {100, 50},
     {{500, 250}, {700, 350}}},
};

class Place : public testing::TestWithParam<PlaceCase> {};

// Places one row's rectangle and compares it with the row's own answer. For TopLeftCornerInset the
// anchor is the parent's corner (100, 50); the offset (10, 20) doubled moves it to (120, 90), and
// the size (100, 50) doubled puts the far corner at (320, 190).
TEST_P(Place, InTheParentsRectangle) {
  const PlaceCase& c = GetParam();
  gw::RectTransform rt;
  rt.anchor_min = c.amin;
  rt.anchor_max = c.amax;
  // WrongLengthPairsFallBackToTheirDefaults expects the same rectangle as CentredBox, so a bad
  // anchor or pivot pair has to count as (0.5, 0.5).
  rt.pivot = c.pivot;
  rt.offset = c.offset;
  // The size is added to what the anchors span: in StretchedWithInset, 1000x500 less 80x40 leaves
  // 920x460 about the centre (600, 300). A sum below zero becomes zero at the pivot: -30 wide
  // gives x 600 to 600, while the height of 10 still gives y 290 to 310.
  rt.size = c.size;
  const UiRect got = rt.place({{100, 50}, {1100, 550}}, 2.0f);
  EXPECT_EQ(got, c.want);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RectTransform, Place, testing::ValuesIn(kPlaceCases),
                         [](const testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

// Pairs of the wrong length do not stop the scene from loading; check_scene is what reports them.
// The fields left out of the JSON bring no report, hence two problems and not more.
TEST(RectTransform, TheCheckerNamesPairsOfTheWrongLength) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(json{
      {"objects", json::array({{{"name", "Box"},
                                {"components",
                                 json::array({{{"type", "RectTransform"}, {"pivot", {1}}, {"size", {1, 2, 3}}}})}}})}}
                                    .dump()));
  const auto problems = gw::check_scene(e);
  // This has to be an ASSERT: with fewer problems the indexing below would run past the end.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("pivot needs two numbers"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("size needs two numbers"), std::string::npos) << problems[1];
}

// The scale is the smaller of width / 1280 and height / 720. For 2340x1080 these are 1.83 and 1.5,
// so 1.5; for 1024x768 they are 0.8 and 1.07, so 0.8. Taking the larger would push part of the
// reference screen out of view.
TEST(Canvas, TheWholeReferenceScreenAlwaysFits) {
  const struct {
    glm::vec2 screen;
    float scale;
  } cases[] = {
      {{1280, 720}, 1.0f},   // the reference
      {{960, 540}, 0.75f},   // 16:9, smaller
      {{2340, 1080}, 1.5f},  // a 19.5:9 phone: limited by its height, the extra width is the edges'
      {{1024, 768}, 0.8f},   // a 4:3 tablet: limited by its width
      {{0, 0}, 0.0f},        // a minimised window
  };
  // A canvas with its default fields, so the 1280x720 reference is the default one.
  gw::Canvas c;
  for (const auto& k : cases) EXPECT_FLOAT_EQ(c.scale_for(k.screen), k.scale) << k.screen.x << "x" << k.screen.y;
}

// Holds the engine that a test's scene is loaded into, and the list that element() points into.
class Layout : public testing::Test {
protected:
  // A failed ASSERT returns from this helper alone, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void load(json roots) { ASSERT_TRUE(engine.load_scene_json(gw::test::scene(std::move(roots)))); }
  // Gives the names in the order build() returns them, which is back to front: a later name is
  // drawn over an earlier one.
  std::vector<std::string> drawn(glm::vec2 screen = {1280, 720}) {
    std::vector<std::string> names;
    for (const auto& e : gw::UiLayout::build(engine, screen)) names.push_back(e.object->name());
    return names;
  }
  // Returns the first element of that name. The reference points into the member list, which the
  // next call replaces, so finish with one element or copy its rect before asking for another.
  const gw::UiLayout::Element& element(const std::string& name, glm::vec2 screen = {1280, 720}) {
    elements = gw::UiLayout::build(engine, screen);
    for (const auto& e : elements)
      if (e.object->name() == name) return e;
    // There is no element to refer to here, so it throws, and GoogleTest reports the exception as
    // a failure of the running test.
    throw std::runtime_error(name + " is not drawn");
  }
  gw::Engine engine;
  std::vector<gw::UiLayout::Element> elements;
};

TEST_F(Layout, CanvasesBySortingOrderThenSceneOrderParentsBeforeChildren) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({
      gw::test::canvas("Top", json::array({gw::test::button("T1", gw::test::at(0, 0, 10, 10), "tap")}), 5),
      gw::test::canvas(
          "Bottom",
          json::array({
              {{"name", "B1"},
               {"components", json::array({{{"type", "Image"}}})},
               {"children",
                json::array({{{"name", "B1a"}, {"components", json::array({{{"type", "Text"}, {"text", "x"}}})}}})}},
              gw::test::button("B2", gw::test::at(0, 0, 10, 10), "tap"),
              gw::test::canvas("Nested", json::array({gw::test::button("N1", gw::test::at(0, 0, 10, 10), "tap")}), 9),
          })),
      gw::test::canvas("AlsoBottom", json::array({gw::test::button("A1", gw::test::at(0, 0, 10, 10), "tap")})),
      {{"name", "NoCanvas"}, {"components", json::array({{{"type", "Image"}}})}},
  })));
  // Nested is sorted by its own 9 among the scene's canvases, not inside its parent Bottom, so N1
  // comes after T1 of order 5. Bottom and AlsoBottom are given no order and keep their scene
  // order. NoCanvas has an Image but no canvas above it, so it is missing.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"B1", "B1a", "B2", "A1", "T1", "N1"}));
}

TEST_F(Layout, OnlyWhatIsActiveAndLiveIsDrawn) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({
      gw::test::canvas(
          "C", json::array({
                   {{"name", "Off"}, {"active", false}, {"components", json::array({{{"type", "Image"}}})}},
                   {{"name", "Panel"},
                    {"children", json::array({gw::test::button("Inside", gw::test::at(0, 0, 10, 10), "tap")})}},
                   {{"name", "HiddenImage"}, {"components", json::array({{{"type", "Image"}, {"enabled", false}}})}},
                   gw::test::button("Shown", gw::test::at(0, 0, 10, 10), "tap"),
               })),
      gw::test::canvas("Switched", json::array({gw::test::button("Gone", gw::test::at(0, 0, 10, 10), "tap")})),
  })));
  // Switches off the Canvas component while its object stays active; that alone has to remove the
  // button under it.
  engine.find_path("/Switched")->get_component<gw::Canvas>()->set_enabled(false);
  // Panel has nothing of its own to draw, so it is not listed, yet its child is.
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Inside", "Shown"}));
  // Switching off the parent object takes Inside away although Inside itself is still active.
  engine.find_path("/C/Panel")->set_active(false);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"Shown"}));
}

TEST_F(Layout, GroupsMultiplyAlphaAndCanTurnButtonsOff) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({gw::test::canvas(
      "C", json::array({
               {{"name", "Outer"},
                {"components", json::array({{{"type", "CanvasGroup"}, {"alpha", 0.5}}})},
                {"children",
                 json::array({
                     {{"name", "Inner"},
                      {"components", json::array({{{"type", "CanvasGroup"}, {"alpha", 0.5}, {"interactable", false}}})},
                      {"children", json::array({gw::test::button("Deep", gw::test::at(0, 0, 10, 10), "tap")})}},
                     gw::test::button("Shallow", gw::test::at(0, 0, 10, 10), "tap"),
                 })}},
           }))})));
  // The checks on deep come before element("Shallow"), because that call rebuilds the list and
  // leaves this reference dangling.
  const auto& deep = element("Deep");
  // The two groups multiply: 0.5 * 0.5 = 0.25. Shallow sits under the outer group alone and gets
  // 0.5.
  EXPECT_FLOAT_EQ(deep.alpha, 0.25f);
  EXPECT_FALSE(gw::UiLayout::clickable(deep));
  EXPECT_TRUE(deep.dimmed);
  const auto& shallow = element("Shallow");
  EXPECT_FLOAT_EQ(shallow.alpha, 0.5f);
  EXPECT_TRUE(gw::UiLayout::clickable(shallow));
  // A lower alpha does not count as dimmed; for Deep it is the group's interactable being false
  // that does.
  EXPECT_FALSE(shallow.dimmed);
}

TEST_F(Layout, ADisabledButtonGreysWhatItHoldsButNotAButtonInsideItThatWorks) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({gw::test::canvas(
      "C",
      json::array({
          {{"name", "Mode"},
           {"components",
            json::array({{{"type", "Image"}},
                         {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}, {"interactable", false}}})},
           {"children",
            json::array({
                {{"name", "Label"}, {"components", json::array({{{"type", "Text"}, {"text", "Jaw"}}})}},
                {{"name", "Lock"},
                 {"components",
                  json::array({{{"type", "Image"}}, {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}}})},
                 {"children", json::array({{{"name", "LockLabel"},
                                            {"components", json::array({{{"type", "Text"}, {"text", "Locked"}}})}}})}},
            })}},
      }))})));
  EXPECT_TRUE(element("Mode").dimmed);
  // Label has no button of its own and takes the state of the one that holds it.
  EXPECT_TRUE(element("Label").dimmed);
  // Lock has a working button, so the greying from Mode stops there, and LockLabel follows Lock
  // rather than Mode.
  EXPECT_FALSE(element("Lock").dimmed);
  EXPECT_FALSE(element("LockLabel").dimmed);
}

TEST_F(Layout, ScalesWithTheScreenAndKeepsEdgeAnchoredElementsAtTheirEdges) {
  // A 100x50 button 20 px in from the bottom-right corner, and a bar across the top.
  ASSERT_NO_FATAL_FAILURE(
      load(json::array({gw::test::canvas("C", json::array({
                                                  {{"name", "Corner"},
                                                   {"components", json::array({{{"type", "RectTransform"},
                                                                                {"anchor_min", {1, 1}},
                                                                                {"anchor_max", {1, 1}},
                                                                                {"pivot", {1, 1}},
                                                                                {"offset", {-20, -20}},
                                                                                {"size", {100, 50}}},
                                                                               {{"type", "Image"}}})}},
                                                  {{"name", "Bar"},
                                                   {"components", json::array({{{"type", "RectTransform"},
                                                                                {"anchor_min", {0, 0}},
                                                                                {"anchor_max", {1, 0}},
                                                                                {"pivot", {0.5, 0}},
                                                                                {"size", {0, 40}}},
                                                                               {{"type", "Image"}}})}},
                                              }))})));
  // At 960x540 the scale is 0.75: the 20 px inset becomes 15, putting the corner at (945, 525),
  // and 100x50 becomes 75x37.5, which gives (870, 487.5). At 2340x1080 the scale is 1.5 and the
  // inset of 30 is taken from the real edge, 2340. The bar's width comes from its anchors, so it
  // is the screen's full width, and only its 40 px height is scaled.
  const struct {
    glm::vec2 screen;
    UiRect corner, bar;
  } cases[] = {
      {{1280, 720}, {{1160, 650}, {1260, 700}}, {{0, 0}, {1280, 40}}},
      {{960, 540}, {{870, 487.5f}, {945, 525}}, {{0, 0}, {960, 30}}},
      {{2340, 1080}, {{2160, 975}, {2310, 1050}}, {{0, 0}, {2340, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
    EXPECT_EQ(element("Corner", c.screen).rect, c.corner);
    EXPECT_EQ(element("Bar", c.screen).rect, c.bar);
  }
}

TEST_F(Layout, AHeldControlSinksByItsShadowWithWhatItHolds) {
  ASSERT_NO_FATAL_FAILURE(load(json::array({gw::test::canvas(
      "C", json::array({
               {{"name", "Key"},
                {"components", json::array({gw::test::at(100, 100, 80, 80),
                                            {{"type", "Image"}, {"shadow", 6}},
                                            {{"type", "Button"}, {"on_click", "tap"}, {"target", "/Log"}}})},
                {"children",
                 json::array({{{"name", "Label"}, {"components", json::array({{{"type", "Text"}, {"text", "A"}}})}}})}},
           }))})));
  gw::SceneObject* key = engine.find_path("/C/Key");
  // The callback tells build() which objects are held. It is true for the key alone, so the label
  // can move without being pressed itself.
  const auto held = gw::UiLayout::build(engine, {960, 540}, [&](const gw::SceneObject& o) { return &o == key; });
  ASSERT_EQ(held.size(), 2u);
  EXPECT_TRUE(held[0].pressed);
  // At rest the key spans (75, 75) to (135, 135) at scale 0.75. The shadow of 6 becomes 4.5 screen
  // px, added to y alone.
  EXPECT_EQ(held[0].rect, (UiRect{{75, 79.5f}, {135, 139.5f}})) << "6 px down at 0.75 screen px each";
  EXPECT_EQ(held[1].rect, held[0].rect) << "the label goes down with its button";
  EXPECT_FALSE(held[1].pressed);
}

// ---- Banners keep their band of the screen ---------------------------------------------------

// A banner layer of `area` ("top" or "bottom") holding a strip across the screen, 50 px high at
// its edge, and the game's layer: a pedal in the bottom-right corner and a pause button in the
// top-left one, each 20 px in, and a full-screen ad layer, switched off.
json banner_scene(const std::string& area) {
  // Picks the edge: y is 0 at the top and 1 at the bottom, for the anchors and the pivot alike.
  // With both on the same edge the strip's 50 px reach into the screen instead of out of it.
  const bool top = area == "top";
  json strip = {{"name", "Strip"},
                {"components", json::array({{{"type", "RectTransform"},
                                             {"anchor_min", {0, top ? 0 : 1}},
                                             {"anchor_max", {1, top ? 0 : 1}},
                                             {"pivot", {0.5, top ? 0 : 1}},
                                             {"size", {0, 50}}},
                                            {{"type", "Image"}},
                                            {{"type", "Button"}, {"on_click", "pick(2)"}, {"target", "/Log"}}})}};
  // The lambda is called on the spot with corner (1, 1). One pair serves as both anchors and
  // pivot, and the offset changes sign with it, so the 20 px always point inwards.
  json corner = [](const char* name, float x, float y, const char* handler) {
    return json{{"name", name},
                {"components", json::array({{{"type", "RectTransform"},
                                             {"anchor_min", {x, y}},
                                             {"anchor_max", {x, y}},
                                             {"pivot", {x, y}},
                                             {"offset", {x > 0 ? -20 : 20, y > 0 ? -20 : 20}},
                                             {"size", {100, 60}}},
                                            {{"type", "Image"}},
                                            {{"type", "Button"}, {"on_click", handler}, {"target", "/Log"}}})}};
  }("Pedal", 1, 1, "tap");
  // A copy of the pedal moved to the opposite corner. The edits go by position, 0 for the
  // RectTransform and 2 for the Button, so the order of the components above must not change.
  json pause = corner;
  pause["name"] = "Pause";
  pause["components"][0]["anchor_min"] = pause["components"][0]["anchor_max"] =
      pause["components"][0]["pivot"] = {0, 0};
  pause["components"][0]["offset"] = {20, 20};
  // The three buttons log different calls, which lets the test tell who took a tap.
  pause["components"][2]["on_click"] = "pick(1)";
  // Order 100 puts the banner over the game's canvas, and the cover's 200 puts it over both.
  json banner = gw::test::canvas("Banner", json::array({strip}), 100);
  banner["components"][0]["area"] = area;
  json cover = gw::test::canvas("Cover", json::array(), 200);
  cover["active"] = false;
  cover["components"][0]["area"] = "screen";
  // The Image sits on the canvas object itself, so Cover is an element in its own right and its
  // rect can be looked up.
  cover["components"].push_back({{"type", "Image"}});
  return json::array({gw::test::canvas("Game", json::array({corner, pause})), banner, cover});
}

// Works out the strip's band by hand for each screen, then checks that the game area is what
// remains, that the controls hang from that area's edges, that taps arrive, and that the area
// reacts to the banner but not to the cover.
TEST_F(Layout, TheGamesControlsStayClearOfTheBandABannerKeeps) {
  const struct {
    const char* area;
    glm::vec2 screen;
  } cases[] = {{"bottom", {1280, 720}},
               {"bottom", {960, 540}},
               {"bottom", {2340, 1080}},
               {"top", {1280, 720}},
               {"top", {1024, 768}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.area) + " " + std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
    // Loaded anew in each pass, because a pass ends with the cover on and the banner off and
    // leaves calls in the log.
    ASSERT_NO_FATAL_FAILURE(load(banner_scene(c.area)));
    const bool top = std::string(c.area) == "top";
    const float scale = std::min(c.screen.x / 1280.0f, c.screen.y / 720.0f);  // the banner's own layer
    // The rect is copied, as later element() calls replace the list it comes from.
    const UiRect band = element("Strip", c.screen).rect;
    const UiRect want_band =
        top ? UiRect{{0, 0}, {c.screen.x, 50 * scale}} : UiRect{{0, c.screen.y - 50 * scale}, c.screen};
    EXPECT_EQ(band, want_band) << "the strip sits on its edge";
    const UiRect game = gw::UiLayout::game_area(engine, c.screen);
    // The banner takes height alone: the area runs from the strip's inner edge to the opposite
    // side of the screen at full width.
    const UiRect want_game = top ? UiRect{{0, band.max.y}, c.screen} : UiRect{{0, 0}, {c.screen.x, band.min.y}};
    EXPECT_EQ(game, want_game);
    const UiRect pedal = element("Pedal", c.screen).rect, pause = element("Pause", c.screen).rect;
    EXPECT_LE(pedal.max.y, game.max.y) << "the pedal is above a bottom banner";
    EXPECT_GE(pause.min.y, game.min.y) << "the pause button is below a top banner";
    // Still 20 px in from the edges they hang from, at the scale of the smaller area.
    const float inner = std::min(game.size().x / 1280.0f, game.size().y / 720.0f);
    // At 1280x720 with a bottom banner the area is 1280x670, so inner is 670 / 720 = 0.93 and the
    // inset is about 18.6 px, not 20.
    EXPECT_NEAR(game.max.y - pedal.max.y, 20 * inner, 1e-3f);
    EXPECT_NEAR(pause.min.y - game.min.y, 20 * inner, 1e-3f);
    EXPECT_NEAR(c.screen.x - pedal.max.x, 20 * inner, 1e-3f) << "the sides are the screen's";

    // Taps go to what is drawn there: the pedal, the pause button, the banner.
    gw::UiSystem ui(engine);
    ui.set_screen_size(c.screen);
    // One tap at the middle of each control, all sent before the log is read.
    for (glm::vec2 at : {pedal.center(), pause.center(), band.center()}) ui.tap(at);
    // This system is not added to the engine, so no frame runs it; the input has to be sampled by
    // hand.
    ui.sample_input();
    auto* log = engine.find_path("/Log")->get_component<gw::test::TapLog>();
    // The whole list is compared, so a tap that is lost, doubled or taken by another control
    // fails, and so does a change of order.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"tap", "pick(1)", "pick(2)"}));

    // A full-screen ad covers the banner too; the game's layout does not move for it.
    engine.find_path("/Cover")->set_active(true);
    EXPECT_EQ(element("Cover", c.screen).rect, (UiRect{{0, 0}, c.screen}));
    // The cover fills the screen yet keeps no band, so the game area must be the one measured
    // before it was switched on.
    EXPECT_EQ(gw::UiLayout::game_area(engine, c.screen), game);
    // Once the banner goes, the game has the whole screen again.
    engine.find_path("/Banner")->set_active(false);
    EXPECT_EQ(gw::UiLayout::game_area(engine, c.screen), (UiRect{{0, 0}, c.screen}));
    // The inset is back to the whole screen's scale: 20 px at 1280x720, against 18.6 with the
    // banner up.
    EXPECT_NEAR(c.screen.y - element("Pedal", c.screen).rect.max.y, 20 * scale, 1e-3f);
  }
}

// An unknown area still loads. The checker has to quote the bad value, and the layout has to leave
// the game the whole screen, as if no band were kept.
TEST_F(Layout, ALayerAreaThatIsNoneOfTheFourIsReported) {
  json c = gw::test::canvas("C", json::array());
  c["components"][0]["area"] = "left";
  ASSERT_NO_FATAL_FAILURE(load(json::array({c})));
  const auto problems = gw::check_scene(engine);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("area \"left\""), std::string::npos) << problems[0];
  EXPECT_EQ(gw::UiLayout::game_area(engine, {1280, 720}), (UiRect{{0, 0}, {1280, 720}}));
}

}  // namespace

// Changes the scale of a live panel and checks three things at each value: the panel's own rect,
// the rect of the button inside it, and where that button takes taps.
TEST_F(Layout, AScaledElementGrowsAboutItsPivotWithWhatItHoldsAndTakesTapsWhereItIsDrawn) {
  // A 200x100 panel pinned 20 px in from the bottom-right corner, holding a 50x40 button 10 px
  // in from its own top-left corner.
  json panel = {{"name", "Panel"},
                {"components", json::array({{{"type", "RectTransform"},
                                             {"anchor_min", {1, 1}},
                                             {"anchor_max", {1, 1}},
                                             {"pivot", {1, 1}},
                                             {"offset", {-20, -20}},
                                             {"size", {200, 100}}},
                                            {{"type", "Image"}}})},
                {"children", json::array({gw::test::button("Knob", gw::test::at(10, 10, 50, 40), "tap")})}};
  ASSERT_NO_FATAL_FAILURE(load(json::array({gw::test::canvas("C", json::array({panel})),
                                            {{"name", "Log"}, {"components", json::array({{{"type", "TapLog"}}})}}})));
  // No screen size is set, so the tap checks need the system's default to match the 1280x720 that
  // element() uses.
  gw::UiSystem ui{engine};
  auto* rt = engine.find_path("/C/Panel")->get_component<gw::RectTransform>();
  for (const float s : {1.0f, 1.4f, 0.8f}) {
    SCOPED_TRACE(s);
    rt->scale = s;
    const glm::vec2 corner{1260, 700};  // the pivot stays put
    // At 1.4 the panel is 280x140 and starts at (980, 560); the corner at the pivot does not move.
    const UiRect panel_at{corner - glm::vec2(200, 100) * s, corner};
    EXPECT_EQ(element("Panel").rect, panel_at);
    const gw::UiLayout::Element& knob = element("Knob");
    // The button spans (10, 10) to (60, 50) inside the panel, and both distances scale. At 1.4
    // that is (994, 574) to (1064, 630).
    const UiRect knob_at{panel_at.min + glm::vec2(10) * s, panel_at.min + glm::vec2(60, 50) * s};
    // Compared by distance, since a product such as 10 * 1.4 is not exact in a float.
    EXPECT_LT(glm::length(knob.rect.min - knob_at.min) + glm::length(knob.rect.max - knob_at.max), 1e-3f)
        << testing::PrintToString(knob.rect);
    EXPECT_FLOAT_EQ(knob.scale, s) << "its text and its joystick's travel grow with it";
    // Taps land on the button over the whole of it as drawn, and nowhere past it.
    const gw::Component* button = engine.find_path("/C/Panel/Knob")->get_component<gw::Button>();
    // One pixel inside each of two opposite corners. Using the unscaled rect for taps would miss
    // one of them at 1.4, where the button is larger.
    EXPECT_EQ(ui.control_at(knob.rect.max - glm::vec2(1)), button);
    EXPECT_EQ(ui.control_at(knob.rect.min + glm::vec2(1)), button);
    // One pixel past the corner is still on the panel, so the check is just that the button is not
    // what is found there.
    EXPECT_NE(ui.control_at(knob.rect.max + glm::vec2(1)), button);
  }
  // Nothing above 0 is no scale at all.
  rt->scale = 0.0f;
  // A scale of 0 counts as 1 and gives the same rect as the first pass, so the panel does not
  // vanish.
  EXPECT_EQ(element("Panel").rect, (UiRect{{1060, 600}, {1260, 700}}));
}
