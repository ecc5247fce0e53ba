// The ad mediation: rotations with skip-first, fail-over and its asks, the single instance that
// outlives scenes, the banner, the store pages, the cross-promotion and analytics.
#include <ctime>
#include <fstream>
#include <set>

#include "ads_fixture.hpp"
#include "platform/adnet/app_lovin.hpp"
#include "platform/adnet/corra_ads.hpp"
#include "platform/core/scene_object.hpp"

namespace {

using gw::adnet::AdNetworks;
using gw::test::AdsFixture;
using nlohmann::json;

// The lines the mediation itself writes, in order (the networks' own lines left out).
std::vector<std::string> mediation_lines(const gw::log::Capture& log) {
  // Built once and shared by later calls. The mediation writes a source's name on a line of its
  // own, so a whole-line match is enough to pick it out.
  static const std::set<std::string> names = {
      "EMPTY", "ADMOBINTERSTITIAL", "ORVEXINTERSTITIAL", "ADMOBREWARDEDVIDEO", "APPLOVIN", "CORRAADS"};
  std::vector<std::string> out;
  for (const std::string& l : log.lines()) {
    // A rotation writes its place as a bare number, so a line made up of digits and minus signs
    // counts as one. A source outside the list also appears this way: 7 is written as "7" and gets
    // through here, not through the names.
    const bool number = !l.empty() && l.find_first_not_of("-0123456789") == std::string::npos;
    // rfind with position 0 looks at the start of the line and nowhere else, so this is a prefix
    // test: "Failed: APPLOVIN" is kept, while a line with "Failed: " further in is not.
    if (number || names.count(l) || l.rfind("Failed: ", 0) == 0 || l.rfind("fail over result ", 0) == 0 ||
        l == "Please use admob mediation" || l == "no ads available")
      out.push_back(l);
  }
  return out;
}

using Lines = std::vector<std::string>;

class OrvexSdkTest : public gw::test::AdsFixture {};

// ---------------------------------------------------------------------------------------------
// Rotations

TEST_F(OrvexSdkTest, TheExampleRotationTakesTurnsAfterItsSkippedFirstRequest) {
  // Three sources with skip-first, so the first request is spent without a line or an ad, and the
  // second one serves the first source.
  OrvexSdk* sdk =
      start({{"adSequences",
              json::array({rotation({"ADMOBINTERSTITIAL", "ORVEXINTERSTITIAL", "APPLOVIN"}, "EMPTY", true)})}});
  ASSERT_TRUE(sdk);
  ASSERT_TRUE(probe());
  // The promotion gets its feed and picture before the first ask, so each of its turns can show at
  // once. Otherwise the expected show counts would not hold.
  probe()->network = probe()->pictureReady = true;
  run(1);  // the first interstitial has loaded
  struct Ask {
    Lines lines;
    std::string shown;  // the network whose test ad came up, if any
    // A running total over the whole test, not the shows of this one request.
    int promo_shows;
  };
  // The number written is the place the rotation moves on to, not the place it serves from. From
  // place 0 of 3 it writes (0 + 1) % 3 = 1 and serves ADMOBINTERSTITIAL; from place 2 it writes 0
  // and serves APPLOVIN. Seven requests, the first of them skipped, therefore go round the three
  // sources exactly twice.
  const std::vector<Ask> asks = {
      {{}, "", 0},
      {{"1", "ADMOBINTERSTITIAL"}, "AdMob", 0},
      {{"2", "ORVEXINTERSTITIAL"}, "", 1},
      // The APPLOVIN network preloads only when first asked to show: nothing yet, the fail-over
      // EMPTY counts as shown.
      {{"0", "APPLOVIN", "Failed: APPLOVIN", "fail over result True"}, "", 1},
      {{"1", "ADMOBINTERSTITIAL"}, "AdMob", 1},
      {{"2", "ORVEXINTERSTITIAL"}, "", 2},
      {{"0", "APPLOVIN"}, "AppLovin", 2},
  };
  for (std::size_t i = 0; i < asks.size(); ++i) {
    log.clear();
    // Counted afresh before each request, so the checks see just what this request brings up,
    // whatever earlier ones left behind.
    const std::size_t before = screens().size();
    const std::size_t before_network = asks[i].shown.empty() ? 0 : screens(asks[i].shown).size();
    OrvexSdk::AskSequence(engine, 0);
    EXPECT_EQ(mediation_lines(log), asks[i].lines) << "request " << i + 1;
    if (asks[i].shown.empty()) {
      // Covers the skipped request, the promotion's turns and APPLOVIN's first turn: none of them
      // may open a network's screen.
      EXPECT_EQ(screens().size(), before) << "request " << i + 1;
    } else {
      EXPECT_EQ(screens().size(), before + 1) << "request " << i + 1;
      EXPECT_EQ(screens(asks[i].shown).size(), before_network + 1) << "request " << i + 1;
    }
    EXPECT_EQ(probe()->shows, asks[i].promo_shows) << "request " << i + 1;
    // AdMob's next interstitial and the preload that APPLOVIN began on its first turn need this
    // time. Without it the second round would go to the fail-over instead of showing AppLovin at
    // request 7.
    run(1);  // the next loads finish
  }
  // Each request leaves one "ad" event, the skipped one included. "served" tells that a service
  // was there to take the request, not that an ad came up.
  const auto asked = trace.of("ad");
  ASSERT_EQ(asked.size(), asks.size());
  for (const auto& e : asked) EXPECT_TRUE(e["served"].get<bool>());
}

TEST_F(OrvexSdkTest, ARotationWithoutSkipFirstKeepsItsFirstRequestUnspent) {
  // With a single source the place stays at 0, since (0 + 1) % 1 = 0, so the numbers written below
  // cannot hint at how many requests went before.
  OrvexSdk* sdk = start({{"adSequences", json::array({rotation({"EMPTY"}, "EMPTY", false)})}});
  ASSERT_TRUE(sdk);
  sdk->ShowSequence(0);
  sdk->ShowSequence(0);
  // The first-request flag is only read under skip-first: turned on later, it still skips once.
  sdk->adSequences[0].skipFirst = true;
  // Drops the lines of the two requests above, which did show, so that what remains comes from the
  // two made under skip-first.
  log.clear();
  sdk->ShowSequence(0);
  sdk->ShowSequence(0);
  // Two requests but one pair of lines: the first was skipped. Had the earlier requests used up
  // the flag, there would be two pairs.
  EXPECT_EQ(mediation_lines(log), (Lines{"0", "EMPTY"}));
}

struct EdgeCase {
  // Also becomes the end of the test's name, where googletest accepts letters, digits and
  // underscores but no spaces or dashes.
  const char* name;
  // Kept as raw JSON instead of sources by name, so that a case can hold a number no source has.
  json rotations;
  // Rotation numbers, asked for in this order on one service, so each request starts from the
  // place the one before left.
  std::vector<int> asks;
  // What all the requests of the case write together. A skipped or refused request adds nothing.
  Lines lines;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// EdgeCase. A failure then names the case instead of dumping the struct's bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from Test. TestWithParam
// would bring in a second Test base.
class OrvexSdkRotationEdges : public OrvexSdkTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(OrvexSdkRotationEdges, ShowWhatTheRotationRulesAllow) {
  const EdgeCase& c = GetParam();
  OrvexSdk* sdk = start({{"adSequences", c.rotations}});
  ASSERT_TRUE(sdk);
  run(1);
  // Starting up may write lines of its own; the comparison must begin with the first request.
  log.clear();
  for (int id : c.asks) sdk->ShowSequence(id);
  EXPECT_EQ(mediation_lines(log), c.lines);
  EXPECT_TRUE(screens("", "interstitial").empty()) << "no rotation here names the interstitial";
}

// A worked case: WithoutSkipFirstTheFirstShows has two sources and three requests, so the places
// written are 1, 0, 1 and the sources served are the first, the second and the first again. With
// OneEntryWithSkipFirst three requests give two pairs, both with place 0. Rotation numbers out of
// range and rotations without sources write nothing at all. Where ADMOBREWARDEDVIDEO is the
// fail-over, the missing "Failed: " line proves that it was not asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrvexSdkRotationEdges,
    ::testing::Values(EdgeCase{"NumbersPastTheLastOrBelowZero",
                               json::array({AdsFixture::rotation({"EMPTY"}, "EMPTY", false),
                                            AdsFixture::rotation({"EMPTY"}, "EMPTY", false),
                                            AdsFixture::rotation({"EMPTY"}, "EMPTY", false)}),
                               {3, -1, 40},
                               {}},
                      EdgeCase{"TwoRotationsHaveNoThird",
                               json::array({AdsFixture::rotation({"EMPTY"}, "EMPTY", false),
                                            AdsFixture::rotation({"EMPTY"}, "EMPTY", false)}),
                               {2},
                               {}},
                      EdgeCase{"NoRotationsAtAll", json::array(), {0, 1, 2}, {}},
                      EdgeCase{"OneEntryWithSkipFirst",
                               json::array({AdsFixture::rotation({"ORVEXINTERSTITIAL"}, "EMPTY", true)}),
                               {0, 0, 0},
                               {"0", "ORVEXINTERSTITIAL", "0", "ORVEXINTERSTITIAL"}},
                      EdgeCase{"EachRotationSkipsItsOwnFirst",
                               json::array({AdsFixture::rotation({"ORVEXINTERSTITIAL"}, "EMPTY", true),
                                            AdsFixture::rotation({"EMPTY"}, "EMPTY", true)}),
                               {0, 1, 0, 1},
                               {"0", "ORVEXINTERSTITIAL", "0", "EMPTY"}},
                      EdgeCase{"WithoutSkipFirstTheFirstShows",
                               json::array({AdsFixture::rotation({"ORVEXINTERSTITIAL", "EMPTY"}, "EMPTY", false)}),
                               {0, 0, 0},
                               {"1", "ORVEXINTERSTITIAL", "0", "EMPTY", "1", "ORVEXINTERSTITIAL"}},
                      EdgeCase{"EmptyEntriesNeverFailOver",
                               json::array({AdsFixture::rotation({"EMPTY", "EMPTY"}, "ADMOBREWARDEDVIDEO", false)}),
                               {0, 0, 0},
                               {"1", "EMPTY", "0", "EMPTY", "1", "EMPTY"}},
                      EdgeCase{"ASourceOutsideTheListCountsAsShown",
                               json::array({json{{"adSequence", json::array({7})},
                                                 {"failOver", "ADMOBREWARDEDVIDEO"},
                                                 {"skipFirst", false}}}),
                               {0},
                               {"0", "7"}},
                      EdgeCase{"ARotationWithoutSourcesShowsNothing",
                               json::array({AdsFixture::rotation({}, "ADMOBREWARDEDVIDEO", false)}),
                               {0, 0},
                               {}}),
    [](const ::testing::TestParamInfo<EdgeCase>& i) { return i.param.name; });

// ---------------------------------------------------------------------------------------------
// Fail-over: the chosen source (the AdMob interstitial) fails to load.

struct FailOverCase {
  const char* name;
  // The rotation's fail-over by name. The same name as the chosen source means there is nothing
  // else to try.
  const char* fail_over;
  json test_mode;  // merged over the fixture's
  Lines lines;     // after "0", "ADMOBINTERSTITIAL"
  std::string shown_network;
  // Full-screen ads of that network counted right after the single request, with no frame run in
  // between.
  std::size_t shown = 0;
  // The promotion opens no network screen, so its shows are counted on the probe instead.
  int promo_shows = 0;
};

void PrintTo(const FailOverCase& c, std::ostream* os) { *os << c.name; }

class OrvexSdkFailOver : public OrvexSdkTest, public ::testing::WithParamInterface<FailOverCase> {};

// The order follows from the lines: the chosen source fails, the fail-over is asked twice, the
// second answer is written as the result, and a False brings a third ask whose answer is not
// written. A source that can show once is therefore used up by the first ask and still reports
// False.
TEST_P(OrvexSdkFailOver, AsksTheFailOverSourceTwiceAndAThirdTimeAfterAFalse) {
  const FailOverCase& c = GetParam();
  json mode = {{"admob.interstitial", {{"fail_message", "No fill"}}}};
  // Merging goes key by key, so a case can make another network fail and keep the interstitial's
  // failure. Assigning the case's object would lose it.
  mode.merge_patch(c.test_mode);
  OrvexSdk* sdk = start({{"adSequences", json::array({rotation({"ADMOBINTERSTITIAL"}, c.fail_over, false)})}},
                        {{"testMode", mode}});
  ASSERT_TRUE(sdk);
  probe()->network = probe()->pictureReady = true;
  // Long enough for the interstitial to fail and for the rewarded or vendor video to become ready,
  // on which the cases expecting one shown ad depend.
  run(1);
  // The precondition of the whole suite: with a loaded interstitial the fail-over would not be
  // reached.
  ASSERT_FALSE(sdk->adMob->interstitial->IsLoaded());
  log.clear();
  OrvexSdk::AskSequence(engine, 0);
  // The one-source rotation writes place 0 and its source before any fail-over, the same for each
  // case, so the cases list just what follows.
  Lines expected = {"0", "ADMOBINTERSTITIAL"};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(mediation_lines(log), expected);
  EXPECT_EQ(full_screens(c.shown_network).size(), c.shown);
  EXPECT_EQ(probe()->shows, c.promo_shows);
  // The first load is the one made at the start and the second follows the failed show. More are
  // allowed, so the check does not depend on the number of retries.
  EXPECT_GE(AdNetworks::get().loads("admob.interstitial"), 2) << "a failed show asks for the next interstitial";
}

// Shared by the case where the video is ready and the one where it never loads. The written lines
// are the same for both; what tells them apart is the number of ads shown, 1 against 0.
const Lines kCorraAsks = {"Failed: ADMOBINTERSTITIAL", "Please use admob mediation", "Please use admob mediation",
                          "fail over result False", "Please use admob mediation"};

// The second ask decides the result. The promotion can show again at once, so its two asks give
// True and 2 shows. The rewarded video shows on the first ask, has not reloaded by the second and
// gives False, with 1 ad shown. AppLovin starts its preload when first asked, so none of its asks
// can show in time.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrvexSdkFailOver,
    ::testing::Values(
        FailOverCase{
            "TheSameSourceIsNotTried", "ADMOBINTERSTITIAL", json::object(), {"Failed: ADMOBINTERSTITIAL"}, "", 0},
        FailOverCase{
            "EmptyCountsAsShown", "EMPTY", json::object(), {"Failed: ADMOBINTERSTITIAL", "fail over result True"}, "", 0},
        FailOverCase{"TheCrossPromotionIsAskedTwice",
                     "ORVEXINTERSTITIAL",
                     json::object(),
                     {"Failed: ADMOBINTERSTITIAL", "fail over result True"},
                     "",
                     0,
                     2},
        FailOverCase{"ALoadedRewardedVideoShowsOnceThenItsReloadIsNotDone",
                     "ADMOBREWARDEDVIDEO",
                     json::object(),
                     {"Failed: ADMOBINTERSTITIAL", "fail over result False"},
                     "AdMob",
                     1},
        FailOverCase{"AReadyVendorVideoShowsOnceInThreeAsks", "CORRAADS", json::object(), kCorraAsks, "CorraAds", 1},
        FailOverCase{"AVendorVideoThatNeverLoadsIsAskedThreeTimes", "CORRAADS",
                     json{{"corra", {{"fail_message", "No fill"}}}}, kCorraAsks, "CorraAds", 0},
        FailOverCase{"AppLovinsFirstPreloadIsNotReadyInTime",
                     "APPLOVIN",
                     json::object(),
                     {"Failed: ADMOBINTERSTITIAL", "fail over result False"},
                     "AppLovin",
                     0}),
    [](const ::testing::TestParamInfo<FailOverCase>& i) { return i.param.name; });

// ---------------------------------------------------------------------------------------------
// The instance

TEST_F(OrvexSdkTest, RequestsWhileNoSceneHoldsTheServiceAreDropped) {
  // A scene without the service, so the static requests below have no instance to reach and must
  // cope with that themselves.
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"name": "Menu"}]})", "MainMenu"));
  frame();
  EXPECT_EQ(OrvexSdk::Instance(), nullptr);
  OrvexSdk::AskBanner(engine);
  OrvexSdk::AskSequence(engine, 2);
  OrvexSdk::AskSplashAd(engine);
  OrvexSdk::AskMoreFun(engine);
  OrvexSdk::AskRateUs(engine);
  run(1);
  const auto asked = trace.of("ad");
  // Five requests but four events: one kind of request leaves no "ad" event.
  ASSERT_EQ(asked.size(), 4u);
  for (const auto& e : asked) EXPECT_FALSE(e["served"].get<bool>()) << e.dump();
  EXPECT_TRUE(screens().empty());
  EXPECT_EQ(engine.find_component<AdNetworks>(true), nullptr) << "no network was even started";
  // The two store page requests would each write an "opened " line if they got through.
  for (const std::string& l : log.lines()) EXPECT_EQ(l.rfind("opened ", 0), std::string::npos) << l;
}

TEST_F(OrvexSdkTest, TheFirstInstanceOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
  // Two different sources, so that the place the rotation has reached can be read from what the
  // next request serves.
  OrvexSdk* first = start({{"adSequences", json::array({rotation({"EMPTY", "ORVEXINTERSTITIAL"}, "EMPTY", false)})}});
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->object().persistent());
  gw::SceneObject* promo = first->crossPromo ? &first->crossPromo->object() : nullptr;
  ASSERT_TRUE(promo);
  EXPECT_TRUE(promo->is_descendant_of(first->object()));
  // The scene puts the service at 1, 2, 3, about 3.7 from the origin, so this fails if the
  // promotion's parent is placed at the service or moved along with it.
  EXPECT_NEAR(glm::length(promo->parent()->transform().world_position()), 0.0f, 1e-4f)
      << "made at the world origin, kept there under the service";
  first->ShowSequence(0);  // the rotation moves to its second source

  // Both loads bring in another object with the service. That copy has to notice the first one
  // before it creates a promotion, or a second probe would turn up below.
  for (const char* scene : {"LevelSelection", "Game"}) {
    ASSERT_TRUE(engine.load_scene_json(kScene, scene));
    // Gives the copy some frames to start and to be taken out before the components are counted.
    run(0.1);
    EXPECT_EQ(OrvexSdk::Instance(), first) << scene;
    EXPECT_EQ(engine.find_components<OrvexSdk>(true).size(), 1u) << scene << ": the copy removed itself";
    EXPECT_EQ(engine.find_components<PromoProbe>(true).size(), 1u) << scene << ": and made no promotion";
  }
  EXPECT_TRUE(first->crossPromo) << "the promotion lives on with the service";
  log.clear();
  first->ShowSequence(0);
  // A rotation that had started over would write "1" and "EMPTY" here.
  EXPECT_EQ(mediation_lines(log), (Lines{"0", "ORVEXINTERSTITIAL"})) << "the rotation kept its place";
  EXPECT_EQ(AdNetworks::get().loads("admob.banner"), 1) << "the banner is asked for once per run";
}

TEST_F(OrvexSdkTest, CreationCopiesTheIdentityAndPreparesEachNamedNetwork) {
  // The names are spread over the lists and the fail-overs of two rotations, to show which
  // networks are prepared once and which at each mention.
  OrvexSdk* sdk = start(
      {{"adSequences", json::array({rotation({"ADMOBINTERSTITIAL", "APPLOVIN", "CORRAADS"}, "ADMOBINTERSTITIAL", true),
                                    rotation({"APPLOVIN", "CORRAADS", "EMPTY"}, "APPLOVIN", true)})}});
  ASSERT_TRUE(sdk);
  EXPECT_EQ(sdk->BundleID, "com.example.game");
  EXPECT_EQ(sdk->bundleIdentifier, "com.example.game");
  EXPECT_EQ(sdk->ProductName, "Example Game");
  EXPECT_TRUE(sdk->initialized);
  EXPECT_EQ(sdk->store, "google");
  // The live unit is kept here as configured. The choice of a test unit is made later, when an ad
  // is requested.
  EXPECT_EQ(sdk->admobInterstitialID, "live-interstitial");
  EXPECT_EQ(sdk->applovinSdkKey, "key-1");
  EXPECT_EQ(sdk->moreFunURL, "https://groundworks.example/games");
  EXPECT_EQ(AdNetworks::get().loads("admob.interstitial"), 1) << "named three times, asked for once";
  EXPECT_TRUE(sdk->initAdmobInterstitial);
  EXPECT_FALSE(sdk->initAdmobRewarded) << "no rotation names the rewarded video";
  EXPECT_EQ(AdNetworks::get().loads("admob.rewarded"), 0);
  // APPLOVIN stands in both lists and is the second rotation's fail-over, which makes three.
  // Fail-overs are thus prepared like listed sources.
  EXPECT_EQ(gw::adnet::AppLovin::initializations(), 3) << "given its key and started at every mention";
  EXPECT_EQ(gw::adnet::CorraAds::game_id(), "game-1");
  EXPECT_EQ(AdNetworks::get().loads("corra.video"), 1) << "started once: it says it is started after";
}

// ---------------------------------------------------------------------------------------------
// Banner, splash, store pages

TEST_F(OrvexSdkTest, TheBannerIsAskedForOnceWithTheTestUnitAndShownOnEveryAsk) {
  OrvexSdk* sdk = start({{"admobBannerPosition", "Bottom"}, {"admobBannerSize", "Banner"}});
  ASSERT_TRUE(sdk);
  ASSERT_TRUE(sdk->adMob->bannerView);
  EXPECT_EQ(sdk->adMob->bannerView->unit_id(), "test-banner") << "a development build";
  EXPECT_EQ(sdk->adMob->bannerView->size().name, "Banner");
  EXPECT_EQ(sdk->adMob->bannerView->position(), gw::adnet::AdPosition::Bottom);
  // Hidden before the second runs, so the banner must stay down while its load has time to finish,
  // and the asks below are what brings it up.
  sdk->HideBanner();
  run(1);
  EXPECT_FALSE(sdk->adMob->bannerView->IsShowing());
  OrvexSdk::AskBanner(engine);
  OrvexSdk::AskBanner(engine);
  EXPECT_TRUE(sdk->adMob->bannerView->IsShowing());
  EXPECT_EQ(AdNetworks::get().loads("admob.banner"), 1);
  // The second ask shows the same view again and does not add another one.
  EXPECT_EQ(screens("AdMob", "banner").size(), 1u);
}

TEST_F(OrvexSdkTest, ABannerSizeOutsideTheListRequestsNoBanner) {
  OrvexSdk* sdk = start({{"admobBannerSize", 9}});
  ASSERT_TRUE(sdk);
  // The flag is set even though no view was made, so it means that the banner was tried, not that
  // it exists. Code that uses bannerView has to check the pointer itself.
  EXPECT_TRUE(sdk->initAdmobBanner) << "and is not tried again";
  EXPECT_FALSE(sdk->adMob->bannerView);
  // Must get by without a view: the flag stops a new request and there is nothing to show.
  OrvexSdk::AskBanner(engine);
  run(1);
  EXPECT_TRUE(screens().empty());
}

TEST_F(OrvexSdkTest, TheSplashIsAskedOfTheBannerNetworkOnEveryCall) {
  ASSERT_TRUE(start(json::object()));
  // Repeated calls are harmless to the player because the limit lies with the network; the
  // mediation keeps no count of its own.
  for (int i = 0; i < 10; ++i) {
    OrvexSdk::AskSplashAd(engine);
    frame();
  }
  EXPECT_EQ(screens("StartApp", "splash").size(), 1u) << "the network shows one splash a run";
}

TEST_F(OrvexSdkTest, StorePagesFollowTheStore) {
  OrvexSdk* sdk = start(json::object());
  ASSERT_TRUE(sdk);
  // The third case is a value that names no store: neither page may open for it.
  struct Case {
    AndroidStore store;
    std::string rate_us;  // the address opened, or empty for none
    bool more_fun;
  } cases[] = {
      {AndroidStore::Google, "https://play.google.com/store/apps/details?id=com.example.game", true},
      {AndroidStore::Amazon, "http://www.amazon.com/gp/mas/dl/android?p=com.example.game", true},
      {static_cast<AndroidStore>(7), "", false},
  };
  for (const Case& c : cases) {
    // Set on the running service, so the addresses have to be worked out at each request and not
    // once at creation.
    sdk->StoreName = c.store;
    log.clear();
    OrvexSdk::AskRateUs(engine);
    OrvexSdk::AskMoreFun(engine);
    // "opened " is 7 characters long, so substr(7) leaves the bare address.
    Lines opened;
    for (const std::string& l : log.lines())
      if (l.rfind("opened ", 0) == 0) opened.push_back(l.substr(7));
    // Built in the order of the two requests above, rating page first, since the vectors are
    // compared in order.
    Lines expected;
    if (!c.rate_us.empty()) expected.push_back(c.rate_us);
    if (c.more_fun) expected.push_back("https://groundworks.example/games");
    EXPECT_EQ(opened, expected) << static_cast<int>(c.store);
  }
}

// ---------------------------------------------------------------------------------------------
// Cross-promotion

TEST_F(OrvexSdkTest, TheCrossPromotionCountsAsShownBeforeAndAfterItsFeed) {
  OrvexSdk* sdk = start({{"adSequences", json::array({rotation({"ORVEXINTERSTITIAL"}, "ADMOBREWARDEDVIDEO", false)})}});
  ASSERT_TRUE(sdk);
  PromoProbe* p = probe();
  ASSERT_TRUE(p);
  // Gives the rewarded video, prepared as the fail-over, time to load. A wrong fail-over would
  // then open a screen, and the last check below would catch it.
  run(1);
  log.clear();
  sdk->ShowSequence(0);  // before the feed: nothing at all
  p->network = true;
  sdk->ShowSequence(0);  // feed read, picture still on its way
  p->pictureReady = true;
  sdk->ShowSequence(0);
  // The first and third requests write just the place and the source. The second, with a feed but
  // no picture, adds "no ads available" and still counts as shown, since no "Failed: " line
  // follows.
  EXPECT_EQ(mediation_lines(log),
            (Lines{"0", "ORVEXINTERSTITIAL", "0", "ORVEXINTERSTITIAL", "no ads available", "0", "ORVEXINTERSTITIAL"}));
  // The promotion is asked on all three turns, ready or not, and shows on the last alone.
  EXPECT_EQ(p->asks, 3);
  EXPECT_EQ(p->shows, 1);
  EXPECT_TRUE(screens("AdMob", "rewarded video").empty()) << "never a fail-over";
}

TEST_F(OrvexSdkTest, WithoutItsPrefabTheCrossPromotionIsSkippedSilently) {
  // Written by hand because the fixture's start() loads a scene that names the probe prefab, and
  // this test needs one whose prefab cannot be found.
  write_settings(
      {{"mediation", {{"adSequences", json::array({rotation({"ORVEXINTERSTITIAL"}, "ADMOBREWARDEDVIDEO", false)})}}}});
  ASSERT_TRUE(engine.load_scene_json(
      R"({"objects": [{"name": "Ads", "components": [{"type": "OrvexSdk", "CrossPromo": "not_there"}]}]})"));
  frame();
  OrvexSdk* sdk = OrvexSdk::Instance();
  ASSERT_TRUE(sdk);
  EXPECT_FALSE(sdk->crossPromo);
  // No empty holder object may stay behind under the service when the prefab is missing.
  EXPECT_EQ(sdk->object().child_count(), 0u);
  log.clear();
  sdk->ShowSequence(0);
  // The missing promotion still counts as shown: there is no "Failed: " line, so the rewarded
  // video is not asked in its place.
  EXPECT_EQ(mediation_lines(log), (Lines{"0", "ORVEXINTERSTITIAL"}));
}

// ---------------------------------------------------------------------------------------------
// Analytics

TEST_F(OrvexSdkTest, ScreensAndTheUsersGenderAndAgeGoToAnalytics) {
  OrvexSdk* sdk = start(json::object());
  ASSERT_TRUE(sdk);
  sdk->LogScreen("LevelSelection");
  sdk->SetGenderAge(gw::Analytics::Gender::Female, 30);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900. In 2024 it is 124, so an age of 30 gives 124 + 1900 - 30 = 1994.
  const int birth_year = tm.tm_year + 1900 - 30;
  EXPECT_TRUE(log.contains("Gender set : Female Birth year: " + std::to_string(birth_year)));
  const std::vector<json> lines = gw::test::json_lines(gw::Analytics::file());
  // One line for the screen and two for the user: gender and birth year are written separately, in
  // that order.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "LevelSelection");
  EXPECT_EQ(lines[0]["params"], json::object());
  EXPECT_EQ(lines[1]["gender"], "Female");
  EXPECT_EQ(lines[2]["year"], birth_year);
}

}  // namespace
