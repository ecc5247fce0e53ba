// The remote ad switch: the own-entry lookup and its log lines, what turns ads off (only the
// exact "false"), an entry beyond the count, a feed that cannot be read, and the one instance
// that lives for the run.
#include "promo_test_support.hpp"

#include "platform/xml/xml_document.hpp"

namespace {

using gw::test::kThisApp;
using gw::test::Route;

class AdSwitch : public gw::test::PromoFixture {
protected:
  // The values are pasted in unescaped, so they must already be valid XML text.
  static std::string entry(const std::string& id, const std::string& bundle, const std::string& ads) {
    return "<game id=\"" + id + "\"><bundleId>" + bundle + "</bundleId><adsEnabled>" + ads + "</adsEnabled></game>";
  }
  void serve(const std::string& body) { server.route("/Ads_iOS.xml", Route::answer(body)); }
  // The object's name can be chosen so that a test can tell two loaded switches apart by path.
  bool load_switch(const std::string& name = "AdSwitch") {
    return engine.load_scene_json(R"({"objects": [{"name": ")" + name +
                                  R"(", "components": [{"type": "OrvexServerAds"}]}]})");
  }
  // The lookup's own lines, in order.
  std::vector<std::string> lookup_lines() const {
    // Keeps the lines that start with "id : " and three exact messages, so fetch and other engine
    // output cannot disturb a comparison of the lookup's steps.
    std::vector<std::string> out;
    for (const std::string& l : log.lines())
      if (l.rfind("id : ", 0) == 0 || l == "Bundle Identifier matched" || l == "finding next game id" ||
          l == "game not found so enablind default ads true")
        out.push_back(l);
    return out;
  }
  // A hit only shows that the request reached the server; a lookup line shows that the answer was
  // also parsed and processed.
  bool read_done() const { return server.hits("/Ads_iOS.xml") > 0 && !lookup_lines().empty(); }
};

}  // namespace

TEST_F(AdSwitch, TheApplicationsOwnEntrySaysFalseSoAdsGoOff) {
  serve("<games><count id=\"2\"/>" + entry("1", "com.other.paver", "false") + entry("2", kThisApp, "false") +
        "</games>");
  ASSERT_TRUE(load_switch());
  OrvexServerAds* ads = OrvexServerAds::Instance();
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->adsEnabling) << "true from creation";
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return log.contains("Bundle Identifier matched"); }));
  // The first entry belongs to another application, so it logs a miss, including the line about
  // default ads, and the lookup goes on to id 2. The later match overrides that default with the
  // entry's own "false".
  EXPECT_EQ(lookup_lines(),
            (std::vector<std::string>{"id : 1", "finding next game id", "game not found so enablind default ads true",
                                      "id : 2", "Bundle Identifier matched"}));
  EXPECT_FALSE(ads->adsEnabling);
  EXPECT_EQ(ads->adsValue, "false");
  EXPECT_EQ(ads->promoText, kThisApp);
}

TEST_F(AdSwitch, OnlyTheExactTextFalseTurnsAdsOff) {
  ASSERT_TRUE(load_switch());  // no frame: its own fetch never starts
  OrvexServerAds* ads = OrvexServerAds::Instance();
  struct Case {
    const char* ads_enabled;
    bool enabled;
  };
  for (const Case c : {Case{"false", false}, Case{"False", true}, Case{"FALSE", true}, Case{" false ", true},
                       Case{"true", true}, Case{"", true}, Case{"no", true}}) {
    SCOPED_TRACE(std::string("\"") + c.ads_enabled + "\"");
    // pickGame is static and says where the lookup stands, so each case has to start it from 0
    // again.
    OrvexServerAds::pickGame = 0;
    // Starting from the opposite of the expected value means the check passes only if the lookup
    // really wrote the flag.
    ads->adsEnabling = !c.enabled;
    gw::XmlDocument doc;
    ASSERT_TRUE(doc.parse("<games>" + entry("1", kThisApp, c.ads_enabled) + "</games>", "test"));
    EXPECT_TRUE(ads->ProcessGames(doc.select("games/game")));
    EXPECT_EQ(ads->adsEnabling, c.enabled);
  }
}

TEST_F(AdSwitch, WhereTheLookupComparesAndWhereItStops) {
  ASSERT_TRUE(load_switch());
  OrvexServerAds* ads = OrvexServerAds::Instance();
  const std::string other = entry("1", "com.other.paver", "false");
  struct Case {
    const char* what;
    std::string games;
    int count;
    // What ProcessGames returns: true when it got through the entries, even without a match, and
    // false when an entry it could not read stopped it.
    bool whole;
    std::vector<std::string> lines;
    bool enabled_after;  // from false before the lookup
  };
  // The "id : " lines give the id being looked for, not the entry's own. In the first case the
  // count of 2 holds that id at 2, so the third entry, with id 3, logs "id : 2" and is never
  // compared by bundle. A miss turns ads on, which is why the first two cases end true; the three
  // that stop early leave the flag at false. In the last one the match is logged before adsEnabled
  // is found to be absent.
  const Case cases[] = {
      {"listed third while the count says 2: compared with 2, never found",
       other + entry("2", "com.other.crane", "false") + entry("3", kThisApp, "false"),
       2,
       true,
       {"id : 1", "finding next game id", "game not found so enablind default ads true", "id : 2",
        "finding next game id", "game not found so enablind default ads true", "id : 2"},
       true},
      {"not listed: the not-found lines for every entry compared",
       other + entry("2", "com.other.crane", "true"),
       3,
       true,
       {"id : 1", "finding next game id", "game not found so enablind default ads true", "id : 2",
        "finding next game id", "game not found so enablind default ads true"},
       true},
      {"an id that is no number before the entry stops the lookup",
       "<game id=\"one\"><bundleId>x</bundleId></game>" + entry("2", kThisApp, "false"),
       3,
       false,
       {"id : 1"},
       false},
      {"a compared entry without bundleId stops it",
       "<game id=\"1\"><adsEnabled>false</adsEnabled></game>",
       3,
       false,
       {"id : 1"},
       false},
      {"the application's entry without adsEnabled stops it",
       "<game id=\"1\"><bundleId>" + std::string(kThisApp) + "</bundleId></game>",
       3,
       false,
       {"id : 1", "Bundle Identifier matched"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrvexServerAds::pickGame = 0;
    ads->countAds = c.count;
    // False is the value a miss would change, so a lookup that stops early can be told from one
    // that fell back to the default.
    ads->adsEnabling = false;
    log.clear();
    gw::XmlDocument doc;
    ASSERT_TRUE(doc.parse("<games>" + c.games + "</games>", "test"));
    EXPECT_EQ(ads->ProcessGames(doc.select("games/game")), c.whole);
    EXPECT_EQ(lookup_lines(), c.lines);
    EXPECT_EQ(ads->adsEnabling, c.enabled_after);
  }
}

// The body is well-formed XML, so it is the 503 status that has it rejected. No lookup runs: the
// flag keeps its initial true and pickGame stays at 0.
TEST_F(AdSwitch, WithoutTheFeedAdsStayOn) {
  server.route("/Ads_iOS.xml", Route::answer("<html>maintenance</html>", 503));
  ASSERT_TRUE(load_switch());
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return log.contains("Velka icon ERROR: HTTP 503 from the server"); }));
  EXPECT_TRUE(OrvexServerAds::Instance()->adsEnabling);
  EXPECT_EQ(OrvexServerAds::pickGame, 0);
}

TEST_F(AdSwitch, TheFirstInstanceLivesForTheRunAndLaterCopiesGo) {
  serve("<games><count id=\"1\"/>" + entry("1", kThisApp, "false") + "</games>");
  ASSERT_TRUE(load_switch("First"));
  // The first switch must have finished reading before the second scene loads; otherwise the hit
  // count and the false flag checked below would prove nothing about reuse.
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return read_done(); }));
  OrvexServerAds* first = OrvexServerAds::Instance();
  ASSERT_FALSE(first->adsEnabling);
  ASSERT_TRUE(load_switch("Second"));
  // Gives the second copy time to remove itself, and to send a request if it were going to, before
  // the checks.
  gw::test::run_wall(engine, 0.05);
  EXPECT_EQ(OrvexServerAds::Instance(), first);
  EXPECT_EQ(engine.find_components<OrvexServerAds>().size(), 1u) << "the copy destroyed its own object";
  EXPECT_FALSE(engine.find_path("/Second"));
  EXPECT_TRUE(engine.find_path("/First"));
  // Still false, as the feed said, although a new switch starts at true: the first instance kept
  // its state across the scene load.
  EXPECT_FALSE(OrvexServerAds::Instance()->adsEnabling);
  EXPECT_EQ(server.hits("/Ads_iOS.xml"), 1) << "the feed is read once per run";
}
