// The native template ad: one ad per scene start, drawn once in the first frame after it
// arrived when it is one of the two templates, and clicks reported to the network.
#include "ads/ad_mob_native_advance.hpp"
#include "ads_fixture.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"

namespace {

using gw::adnet::AdNetworks;

// Builds a scene with a picture and a native ad component whose imgMain points at it. The sprite
// designer_picture serves as the marker: while it is still there, no ad has been drawn.
class NativeAdvanceTest : public gw::test::AdsFixture {
protected:
  AdMobNativeAdvance* start_scene(const nlohmann::json& native_mode) {
    // The settings go in before the scene loads, so they are in place when the component starts. A
    // scene that fails to load gives null, which the tests assert against.
    write_settings({{"nativeAdvance", {{"appId", "sample-app"}, {"AdUnitId", "sample-native-unit"}}},
                    {"testMode", {{"admob.native", native_mode}}}});
    const bool ok = engine.load_scene_json(R"({"objects": [
        {"name": "Picture", "components": [{"type": "Image", "sprite": "designer_picture"}]},
        {"name": "Native", "components": [{"type": "AdMobNativeAdvance", "imgMain": "/Picture"}]}]})");
    if (!ok) return nullptr;
    frame();
    return engine.find_component<AdMobNativeAdvance>();
  }
  gw::Image& picture() { return *engine.find_path("/Picture")->get_component<gw::Image>(); }
  std::vector<std::string> lines_from(const std::string& first) {
    const auto& all = log.lines();
    // Without an exact match the result is empty, so the size checks in the tests fail instead of
    // reading past the end.
    auto it = std::find(all.begin(), all.end(), first);
    return {it, all.end()};
  }
};

// Runs three answers from the network through the same steps: the template asked for, the other
// known one, and an unknown one that must be logged but not drawn.
TEST_F(NativeAdvanceTest, TheTemplatesDrawnAreOneAndTwoEachOnce) {
  struct Case {
    const char* template_id;  // the test ad comes back as this; empty: as asked (2)
    std::string logged_id;
    const char* displayed;  // the line, or null when the template is not drawn
  } cases[] = {{"", "10085730", "template 2 displayed"},
               {"10063170", "10063170", "template 1 displayed"},
               {"12345", "12345", nullptr}};
  for (const Case& c : cases) {
    // The third case expects neither displayed line, and the first two cases log one each, so
    // their lines must go.
    log.clear();
    AdMobNativeAdvance* native = start_scene({{"load_seconds", 0.5}, {"template_id", c.template_id}});
    ASSERT_TRUE(native);
    EXPECT_TRUE(log.contains("Ad ID : sample-native-unit"));
    // The load takes 0.5 s, which leaves 0.05 s for the ad to arrive and be handled; by then
    // adLoaded must be false.
    run(0.55);
    ASSERT_FALSE(native->adLoaded) << c.logged_id << ": drawn (or not) in the frame after it arrived";
    const std::vector<std::string> expected_head = {
        "temlate id : " + c.logged_id, "available assets name : Headline", "available assets name : MainImage",
        "available assets name : Image2", "available assets name : Calltoaction"};
    std::vector<std::string> tail = lines_from("temlate id : " + c.logged_id);
    // The comparison below slices off five lines, so a shorter tail has to stop the test here.
    ASSERT_GE(tail.size(), expected_head.size()) << c.logged_id;
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 5), expected_head);
    EXPECT_EQ(native->headline, "TEST AD: Groundworks native template");
    EXPECT_EQ(native->mainImageTexture.sprite, "test_ad_native_image2");
    if (c.displayed) {
      ASSERT_GE(tail.size(), 6u);
      EXPECT_EQ(tail[5], c.displayed) << "right after the asset names";
      EXPECT_EQ(picture().sprite, "test_ad_native_image2");
    } else {
      EXPECT_FALSE(log.contains("template 1 displayed") || log.contains("template 2 displayed"));
      EXPECT_EQ(picture().sprite, "designer_picture") << "an unexpected template is not drawn";
    }
    // Puts the marker back by hand; a second drawing during the next second would overwrite it.
    picture().sprite = "designer_picture";
    run(1);
    EXPECT_EQ(picture().sprite, "designer_picture") << c.logged_id << ": drawn once only";
    EXPECT_EQ(AdNetworks::get().loads("admob.native"), 1) << "one ad per scene start";
    engine.destroy(AdNetworks::get().object());  // the next case starts with fresh networks
    frame();
  }
}

// Clicks once on each side of the ad's arrival: the early click must leave no trace, the later one
// must record one click on MainImage and one impression.
TEST_F(NativeAdvanceTest, ClicksNeedAnAdAndAreReportedWithAnImpression) {
  AdMobNativeAdvance* native = start_scene({{"load_seconds", 0.5}});
  ASSERT_TRUE(native);
  // A single frame has passed since the scene loaded, well short of the 0.5 s load.
  native->AdClicked();
  EXPECT_FALSE(log.contains("Clicking on native MainImage")) << "no ad has arrived yet";
  run(0.6);
  ASSERT_TRUE(native->customNativeTemplateAd);
  native->AdClicked();
  EXPECT_EQ(native->customNativeTemplateAd->clicks(), std::vector<std::string>{"MainImage"});
  EXPECT_EQ(native->customNativeTemplateAd->impressions(), 1);
  EXPECT_TRUE(log.contains("Clicking on native MainImage"));
  EXPECT_EQ(AdNetworks::get().loads("admob.native"), 1) << "a click asks for no new ad";
}

TEST_F(NativeAdvanceTest, AFailedLoadIsLoggedOnceAndThePictureKept) {
  AdMobNativeAdvance* native = start_scene({{"load_seconds", 0.5}, {"fail_message", "No fill"}});
  ASSERT_TRUE(native);
  // Four times the load time, so a retry would show up as a second failure line or a second load.
  run(2);
  EXPECT_EQ(log.count("Ad Loader fail event received with message: No fill"), 1);
  EXPECT_EQ(picture().sprite, "designer_picture");
  EXPECT_EQ(AdNetworks::get().loads("admob.native"), 1) << "no retry";
  // A failed load leaves no ad to click, so this must stay as quiet as a click before arrival.
  native->AdClicked();
  EXPECT_FALSE(log.contains("Clicking on native MainImage"));
}

}  // namespace
