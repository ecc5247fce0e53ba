// The cross-promotion interstitial made from its prefab: hidden from the first fetch on, shown
// only with a picture ready, closed into the next game, raised above every canvas, and its two
// buttons.
#include "promo_test_support.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_layout.hpp"
#include "promo/promo_canvas.hpp"

namespace {

using gw::test::FeedGame;
using gw::test::Route;

class Interstitial : public gw::test::PromoFixture {
protected:
  void SetUp() override {
    PromoFixture::SetUp();
    serve_promo_feed({{"1", "Road Paver", "com.other.paver"}, {"2", "Harbour Crane", "com.other.crane"}}, "2");
  }
  // The prefab beside another canvas of the given order.
  void load(int other_canvas_order = 3) {
    ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
        {"name": "Menu", "components": [{"type": "PromoCanvas", "sortingOrder": )" +
                                       std::to_string(other_canvas_order) + R"(}]},
        {"prefab": "cross_promo", "name": "Ads"}]})"));
    promo = engine.find_component<CrossPromo>();
    ASSERT_TRUE(promo);
  }
  bool picture_ready() { return promo->www && promo->www->done(); }
  float alpha() const { return promo->object().get_component<gw::Image>()->alpha; }
  bool canvas_on() const { return engine.find_path("/Ads")->get_component<PromoCanvas>()->enabled(); }
  bool visible() const { return canvas_on() && alpha() == 1.0f; }
  // Drawn and tapped: its buttons are part of the UI on the screen.
  bool buttons_on_screen() const {
    int found = 0;
    for (const auto& e : gw::UiLayout::build(engine, {1280, 720}))
      found += e.button && (e.object->name() == "btnGo" || e.object->name() == "btnClose");
    return found == 2;
  }
  std::string title() const { return engine.find_path("/Ads/CrossPromo/_t8t_title")->get_component<gw::Text>()->text; }
  std::string sprite() const {
    return engine.find_path("/Ads/CrossPromo/_promo512")->get_component<gw::Image>()->sprite;
  }

  CrossPromo* promo = nullptr;
};

}  // namespace

TEST_F(Interstitial, ThePrefabIsCompleteAndStartsHiddenAboveEveryCanvas) {
  ASSERT_NO_FATAL_FAILURE(load(10));
  EXPECT_TRUE(gw::check_scene(engine).empty());
  EXPECT_FALSE(canvas_on());
  EXPECT_EQ(alpha(), 0.0f);
  EXPECT_FALSE(buttons_on_screen()) << "hidden, it takes no taps meant for what is under it";
  EXPECT_GE(engine.find_path("/Ads")->get_component<PromoCanvas>()->sortingOrder, 11);
  EXPECT_TRUE(promo->txtTitle && promo->imgPromo512) << "found by name";
}

TEST_F(Interstitial, BeforeAnyFeedHasBeenReadItShowsNothingAndSaysNothing) {
  server.route("/Int_Kivo_Google.xml", Route::answer("gone", 404));
  ASSERT_NO_FATAL_FAILURE(load());
  log.clear();
  promo->showVelkaAds();
  EXPECT_TRUE(log.lines().empty());
  ASSERT_TRUE(
      gw::test::run_until(engine, [&] { return log.contains("Velka Interstitial ERROR: HTTP 404 from the server"); }));
  log.clear();
  promo->showVelkaAds();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(visible());
  EXPECT_FALSE(promo->network);
}

TEST_F(Interstitial, ShownThenClosedItPromotesTheNextGame) {
  ASSERT_NO_FATAL_FAILURE(load());
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return picture_ready(); }));
  EXPECT_EQ(title(), "Road Paver");
  promo->showVelkaAds();
  EXPECT_TRUE(visible());
  EXPECT_TRUE(buttons_on_screen());
  EXPECT_EQ(sprite(), "promo:" + picture_url("com.other.paver"));
  ASSERT_TRUE(gw::PictureRegistry::find(sprite()));
  EXPECT_EQ(gw::PictureRegistry::find(sprite())->height, 512);

  const int hits = feed_hits();
  promo->closePromoGame();
  EXPECT_FALSE(visible());
  EXPECT_FALSE(canvas_on());
  EXPECT_FALSE(buttons_on_screen());
  EXPECT_EQ(alpha(), 0.0f);
  promo->showVelkaAds();  // before the new fetch has picked a game: the same one again
  EXPECT_TRUE(visible());
  EXPECT_EQ(title(), "Road Paver");
  ASSERT_TRUE(gw::test::run_until(
      engine, [&] { return feed_hits() == hits + 1 && picture_ready() && title() == "Harbour Crane"; }));
  promo->closePromoGame();
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return picture_ready() && title() == "Road Paver"; }))
      << "two games: back to the first";
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return feed_hits() == hits + 2; }));
}

// Over every canvas of the scene, not only the other promotions: a game canvas drawn at any
// order (the pause panel's, an ad's) is under the interstitial once it comes up, and the
// interstitial's buttons are what a tap in their place presses.
TEST_F(Interstitial, ItComesUpAboveACanvasOfAnyOrder) {
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
      {"name": "Hud", "components": [{"type": "Canvas", "sorting_order": 20000}], "children": [
        {"name": "Cover", "components": [{"type": "RectTransform", "anchor_min": [0, 0], "anchor_max": [1, 1]},
                                         {"type": "Image"}, {"type": "Button", "on_click": "noop"}]}]},
      {"prefab": "cross_promo", "name": "Ads"}]})"));
  promo = engine.find_component<CrossPromo>();
  ASSERT_TRUE(promo);
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return picture_ready(); }));
  promo->showVelkaAds();
  ASSERT_TRUE(visible());
  EXPECT_GT(engine.find_path("/Ads")->get_component<gw::Canvas>()->sorting_order, 20000);
  const auto layout = gw::UiLayout::build(engine, {1280, 720});
  std::string last_button;  // the button drawn last is the one on top
  for (const auto& e : layout)
    if (e.button && gw::UiLayout::clickable(e)) last_button = e.object->name();
  EXPECT_TRUE(last_button == "btnGo" || last_button == "btnClose") << last_button << " is on top";
}

TEST_F(Interstitial, APictureNotReadyOrNotAPictureShowsNothing) {
  struct Case {
    const char* what;
    Route picture;
    bool arrives;  // the download ends (and its body is no picture)
  };
  const Case cases[] = {
      {"still downloading", Route::hanging(), false},
      {"an error page", Route::answer("<html>nope</html>", 404), true},
      {"text served as a picture", Route::answer("GIF89a not really"), true},
  };
  const std::string url = picture_url("com.other.paver");
  gw::log::Capture all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gw::test::PromoFixture::start_of_run();
    server.route("/pic/com.other.paver.png", c.picture);
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(gw::test::run_until(engine, [&] { return promo->network && (!c.arrives || picture_ready()); }));
    log.clear();
    promo->showVelkaAds();
    EXPECT_FALSE(visible());
    EXPECT_TRUE(log.contains("no ads available"));
  }
  // Decoded off the frame as it arrived; the second body that is no picture, at the same
  // address, is the same failure again: counted, not logged again.
  EXPECT_EQ(all.count("picture " + url + ": not a PNG or JPEG picture"), 1);
}

TEST_F(Interstitial, TakingThePromotionOpensItsPageAndMovesOn) {
  ASSERT_NO_FATAL_FAILURE(load());
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return picture_ready(); }));
  promo->showVelkaAds();
  const int hits = feed_hits();
  ASSERT_TRUE(promo->call("goPromoGame")) << "the button's handler, by name";
  EXPECT_TRUE(log.contains("opened " + store_link("com.other.paver")));
  EXPECT_FALSE(visible());
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return feed_hits() == hits + 1; }));
  EXPECT_TRUE(promo->call("closePromoGame"));
}

TEST_F(Interstitial, ItsOwnEntrySendsItStraightToTheNext) {
  serve_promo_feed({{"1", "Ourselves", gw::test::kThisApp}, {"2", "Harbour Crane", "com.other.crane"}}, "2");
  ASSERT_NO_FATAL_FAILURE(load());
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return picture_ready(); }));
  EXPECT_EQ(log.count("name matched intersitial"), 1);
  EXPECT_EQ(title(), "Harbour Crane");
  EXPECT_EQ(CrossPromo::pickGame, 2);
}
