// Both games are reachable from the menu, and each keeps its own progress.
#include "ads/orvex_sdk.hpp"
#include "app/title.hpp"
#include "promo/orvex_server_ads.hpp"
#include "game_flow/title_switch.hpp"
#include "game_test_support.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

namespace {

// Switches one engine from the career to the pipeline and back through the menu's button, and
// checks after each switch that the identity and the saved level are those of the title now
// running. A click only leaves a request; follow_request takes it, loads that title and enters its
// menu, so it has to come after each click. Both titles' stores are derived from the one
// store_path_, and a second test checks that derivation without an engine.
class Titles : public gw::test::GameFixture {
protected:
  // What the runner does between frames when the menu asked for the other game.
  void follow_request() {
    const auto id = gw::App::take_title_request();
    ASSERT_TRUE(id.has_value());
    const auto t = Title::load(GW_ASSETS_DIR, *id);
    ASSERT_TRUE(t.has_value());
    // The career is named as the home title on both switches, so going back yields store_path_
    // itself, the path the career was first entered with.
    ASSERT_TRUE(t->enter(engine, t->store_path(store_path_, "career"), "MainMenu"));
    engine.frame(gw::test::kFrame);
  }
  gw::Button& other_game_button() { return *obj("/Canvas/Menu/btnOtherTitle").get_component<gw::Button>(); }
};

}  // namespace

TEST_F(Titles, TheMenuLeadsToTheOtherGameAndBackEachWithItsOwnProgress) {
  const auto career = Title::load(GW_ASSETS_DIR, "career");
  ASSERT_TRUE(career && career->enter(engine, store_path_, "MainMenu"));
  store_progress(5, 7);
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(obj("/Canvas/Menu/btnOtherTitle/Label").get_component<gw::Text>()->text, "Pipeline campaign");

  ASSERT_TRUE(other_game_button().click());
  follow_request();
  EXPECT_EQ(gw::App::identity().title, "pipeline");
  EXPECT_EQ(engine.scene_name(), "MainMenu");
  EXPECT_EQ(Preferences::Instance().Level(), 1) << "the pipeline keeps its own progress";
  EXPECT_EQ(engine.build_list()[5].file, "scenes/pipeline/Game.json") << "the pipeline's own scenes";
  EXPECT_EQ(obj("/Canvas/Menu/btnOtherTitle/Label").get_component<gw::Text>()->text, "Excavator career");
  // 3 differs from the pipeline's first level 1 and the career's 5, so the checks after the way
  // back show which store took the write.
  Preferences::Instance().Level(3);
  // One ad service, made for this title, not the one the career left behind.
  const auto services = engine.find_components<OrvexSdk>(true);
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0], OrvexSdk::Instance());
  EXPECT_EQ(services[0]->bundleIdentifier, gw::App::identity().app_id);
  EXPECT_EQ(engine.find_components<OrvexServerAds>(true).size(), 1u);

  ASSERT_TRUE(other_game_button().click());
  follow_request();
  EXPECT_EQ(gw::App::identity().title, "career");
  EXPECT_EQ(Preferences::Instance().Level(), 5);
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 7);
  // The pipeline's store beside the career's kept its own level.
  gw::KeyValueStore pipeline_store(store_path_ + ".pipeline");
  EXPECT_EQ(pipeline_store.get_int("level", 0), 3);
}

TEST(TitleStores, EachTitleHasItsOwnFile) {
  const auto career = Title::load(GW_ASSETS_DIR, "career");
  const auto pipeline = Title::load(GW_ASSETS_DIR, "pipeline");
  ASSERT_TRUE(career && pipeline);
  EXPECT_EQ(career->store_path("/tmp/s", "career"), "/tmp/s");
  EXPECT_EQ(pipeline->store_path("/tmp/s", "career"), "/tmp/s.pipeline");
  // The suffix goes to whichever title is not the one named: with the pipeline as home, the career
  // gets .career.
  EXPECT_EQ(career->store_path("/tmp/s", "pipeline"), "/tmp/s.career");
  EXPECT_NE(career->store_path("", "career"), pipeline->store_path("", "career"));
}
