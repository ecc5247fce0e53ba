// The promotion readers' rotating pick, through a real server: the order of the games across
// fetches, a rotation per class, the running title skipped (and a feed of nothing else
// bounded), every failure leaving the reader as it was, and the reading rules of the feed.
#include "promo_test_support.hpp"

#include <algorithm>
#include <chrono>

#include "platform/xml/xml_document.hpp"

namespace {

using gw::test::FeedGame;
using gw::test::kThisApp;
using gw::test::Route;

// Runs the promotion elements against a local HTTP server and checks which game each fetch picks.
// A Rotation test serves a feed, loads a scene and runs engine frames until a title shows or a log
// line appears, then compares titles, request counts and log lines. The pick counters are
// class-wide, so they outlive a scene load: the order of fetches inside one test decides the
// titles it expects, and the fixture sets the counters to 0 before each test. The Reading tests
// further down skip the network and hand parsed XML to the banner, the count elements first and
// the games after them.
class Rotation : public gw::test::PromoFixture {};

// The ids run 1 to 3 and the tests serve them with a count of 3, so every pick finds an entry and
// the fourth fetch wraps to the first.
const std::vector<FeedGame> kThreeOthers = {{"1", "Road Paver", "com.other.paver"},
                                            {"2", "Harbour Crane", "com.other.crane"},
                                            {"3", "Tunnel Borer", "com.other.borer"}};

}  // namespace

TEST_F(Rotation, EachSceneStartShowsTheNextGameThenTheFirstAgain) {
  serve_promo_feed(kThreeOthers, "3");
  std::vector<std::string> seen;
  // Every pass loads the scene anew, so the banner object is a new one and just the class-wide
  // counter carries the position from one pass to the next.
  for (int i = 0; i < 4; ++i) seen.push_back(enter_and_wait("PromoBanner"));
  EXPECT_EQ(seen, (std::vector<std::string>{"Road Paver", "Harbour Crane", "Tunnel Borer", "Road Paver"}));
  // One request per scene start: the feed is fetched again each time, not kept from the last
  // scene.
  EXPECT_EQ(feed_hits(), 4);
  // What is on screen is the picked game's picture, held for the UI under its address.
  const std::string url = picture_url("com.other.paver");
  auto* picture = engine.find_path("/Canvas/PromoBanner/Picture")->get_component<gw::Image>();
  EXPECT_EQ(picture->sprite, "promo:" + url);
  // Asserted rather than expected, because the next line dereferences the result.
  ASSERT_TRUE(gw::PictureRegistry::find(picture->sprite));
  EXPECT_EQ(gw::PictureRegistry::find(picture->sprite)->width, 512);
  // Road Paver is the pick of fetches 1 and 4, hence two downloads of its picture in four scene
  // starts.
  EXPECT_EQ(log.count("starting thumb setting : " + url), 2);
}

TEST_F(Rotation, ABannerAndAnIconKeepTheirOwnRotationButNeverShowOneGameTogether) {
  serve_promo_feed(kThreeOthers, "3");
  const std::vector<std::string> feed = {"Road Paver", "Harbour Crane", "Tunnel Borer"};
  // The title that follows `game` in the feed, wrapping at the end: Tunnel Borer is at index 2,
  // and (2 + 1) % 3 = 0 gives Road Paver. An unknown title gives "?", which matches no game and so
  // fails the comparison.
  auto after = [&](const std::string& game) {
    const auto at = std::find(feed.begin(), feed.end(), game);
    return at == feed.end() ? std::string("?") : feed[static_cast<std::size_t>(at - feed.begin() + 1) % feed.size()];
  };
  ASSERT_TRUE(load_elements("Both"));
  ASSERT_TRUE(
      gw::test::run_until(engine, [&] { return !shown("PromoBanner").empty() && !shown("PromoIcon").empty(); }));
  const std::string banner = shown("PromoBanner"), icon = shown("PromoIcon");
  EXPECT_NE(banner, icon) << "one screen promotes a game once";
  // Either element may get its pick in first, so both outcomes are accepted; the later one moves
  // on to the second game.
  EXPECT_TRUE((banner == feed[0] && icon == feed[1]) || (banner == feed[1] && icon == feed[0]))
      << banner << " / " << icon << ": both start at the feed's first game, the second passes it over";
  // Alone on their screens, each goes on from its own last game.
  EXPECT_EQ(enter_and_wait("PromoIcon"), after(icon));
  // Example: if the banner showed Road Paver and the icon Harbour Crane, the icon now shows Tunnel
  // Borer and the banner Harbour Crane. With one shared counter the two would push each other
  // forward.
  EXPECT_EQ(enter_and_wait("PromoBanner"), after(banner));
}

TEST_F(Rotation, TappingOpensTheGameHidesAtOnceAndShowsTheNextOne) {
  serve_promo_feed(kThreeOthers, "3");
  ASSERT_EQ(enter_and_wait("PromoIcon"), "Road Paver");
  auto* icon = engine.find_component<PromoIcon>();
  icon->goPromoGame();
  // No frame has run since the tap, so this line and the next require the opening and the hiding
  // to happen inside goPromoGame itself.
  EXPECT_TRUE(log.contains("opened " + store_link("com.other.paver")));
  EXPECT_EQ(shown("PromoIcon"), "") << "hidden while the next game loads";
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return !shown("PromoIcon").empty(); }));
  EXPECT_EQ(shown("PromoIcon"), "Harbour Crane");
}

TEST_F(Rotation, TheRunningTitleIsNeverPromoted) {
  struct Case {
    const char* element;
    std::string self_link_app;  // what entry 1 links to
    const char* self_match_line;
  };
  const Case cases[] = {
      {"PromoBanner", kThisApp, "velka icon name matched"},
      {"PromoIcon", std::string(kThisApp) + "pro", "ICON name matched"},  // a longer id still counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // Both cases share one fixture, so the counters and the log are reset by hand to make entry 1,
    // this title, the first pick again.
    start_of_run();
    log.clear();
    // The server's hit counter keeps running across the cases; the difference is what this case
    // caused.
    const int hits_before = feed_hits();
    serve_promo_feed({{"1", "Ourselves", c.self_link_app}, {"2", "Harbour Crane", "com.other.crane"}}, "2");
    EXPECT_EQ(enter_and_wait(c.element), "Harbour Crane");
    EXPECT_EQ(log.count(c.self_match_line), 1);
    // The first fetch picks entry 1 and finds this title, the second picks entry 2.
    EXPECT_EQ(feed_hits() - hits_before, 2) << "fetched again at once";
  }
}

TEST_F(Rotation, AFeedOfOnlyThisTitleStopsAfterOnePassOverTheCount) {
  serve_promo_feed({{"1", "Us", kThisApp}, {"2", "Us again", kThisApp}, {"3", "Us once more", kThisApp}}, "3");
  ASSERT_TRUE(load_elements("PromoBanner"));
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return !lines_starting("PromoBanner: every game").empty(); }));
  // Runs on after the closing line, so that a fourth fetch or a second closing line would have
  // time to show up in the counts below.
  gw::test::run_wall(engine, 0.3);
  EXPECT_EQ(log.count("velka icon name matched"), 3);
  EXPECT_EQ(lines_starting("PromoBanner: every game").size(), 1u);
  EXPECT_EQ(feed_hits(), 3);
  // The three skipped entries each moved the counter by one, and it rests at the count.
  EXPECT_EQ(PromoBanner::pickGame, 3);
  EXPECT_EQ(shown("PromoBanner"), "");
}

TEST_F(Rotation, EveryFailureLeavesTheReaderAsItWas) {
  const std::vector<FeedGame> four = {{"1", "Road Paver", "com.other.paver"},
                                      {"2", "Harbour Crane", "com.other.crane"},
                                      {"3", "Tunnel Borer", "com.other.borer"},
                                      {"4", "Quarry Dumper", "com.other.dumper"}};
  // The good feed gives the reader a known state to lose. Of the bad routes, /huge.xml sends 20
  // bodies' worth of 1 MiB against a limit of 1 MiB, /page.html closes a tag it never opened, and
  // /bad-count.xml is well-formed XML whose count is no number, so it fails at a later stage than
  // the others.
  serve_promo_feed(four, "4");
  server.route("/missing.xml", Route::answer("<html>no</html>", 404));
  server.route("/error.xml", Route::answer("<html>down</html>", 500));
  server.route("/hang.xml", Route::hanging());
  server.route("/huge.xml", Route::answer(std::string(1u << 20, '<')).repeated(20).unannounced());
  server.route("/page.html", Route::answer("<html><body>Sorry, the feed moved</p></html>"));
  server.route("/bad-count.xml", Route::answer("<games><count id=\"lots\"/><game id=\"1\"/></games>"));
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [{"prefab": "cross_promo"}]})"));
  CrossPromo* promo = engine.find_component<CrossPromo>();
  ASSERT_TRUE(promo);
  // Waits for the picture request as well as the feed, so nothing from the good fetch is still
  // arriving when the failures begin.
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return promo->www && promo->www->done(); }));
  ASSERT_EQ(promo->promoText, "Road Paver");
  ASSERT_EQ(promo->countAds, 4);
  // Holding the shared pointer keeps this request alive, so a later request can't reuse its
  // address and pass the pointer comparison in the loop.
  const std::shared_ptr<gw::HttpRequest> picture = promo->www;

  const std::string p = "Velka Interstitial ERROR: ";
  struct Case {
    std::string address;
    std::string line_starts;  // the one line the failure writes
  };
  // The cases fail at different stages: in the server's answer, in the transfer, at the
  // connection, in the address check before any request, in the XML parser and in the reading of
  // the count. The closed port is matched by the prefix alone, as its wording is left open here.
  const Case cases[] = {
      {server.url("/missing.xml"), p + "HTTP 404 from the server"},
      {server.url("/error.xml"), p + "HTTP 500 from the server"},
      {server.url("/hang.xml"), p + "Operation timed out"},
      {server.url("/huge.xml"), p + "the body is larger than 1048576 bytes"},
      {"http://127.0.0.1:1/feed.xml", p},
      {"ftp://127.0.0.1/feed.xml", p + "refused address ftp://127.0.0.1/feed.xml: only http and https are fetched"},
      {"file:/etc/passwd", p + "refused file address file:/etc/passwd"},
      {"file:titles/career.json", p + "refused file address file:titles/career.json"},
      {server.url("/page.html"), "xml " + server.url("/page.html") + ": not a well-formed document ("},
      {server.url("/bad-count.xml"), "CrossPromo: feed reading stopped at a count element without a whole-number id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    log.clear();
    // The address is read when the request is made, so it has to be set first.
    promo->crossPromoXMLUrlWeb = c.address;
    promo->requestVelkaAds();
    ASSERT_TRUE(gw::test::run_until(engine, [&] { return !lines_starting(c.line_starts).empty(); }));
    // A little more time, so that a second error line or a late change to the reader would be
    // caught below.
    gw::test::run_wall(engine, 0.02);
    EXPECT_EQ(lines_starting(c.line_starts).size(), 1u);
    // Still 1 from the first good feed. A failure that advanced the counter would make the reader
    // skip a game it never showed.
    EXPECT_EQ(CrossPromo::pickGame, 1);
    EXPECT_EQ(promo->countAds, 4);
    EXPECT_EQ(promo->promoText, "Road Paver");
    EXPECT_EQ(promo->link, store_link("com.other.paver"));
    EXPECT_EQ(promo->www, picture);
  }
  promo->crossPromoXMLUrlWeb = server.url("/Int_Kivo_Google.xml");
  promo->requestVelkaAds();
  // The counter goes from 1 to 2, so entry 2 comes next despite the ten failures in between.
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return promo->promoText == "Harbour Crane"; }))
      << "the rotation goes on from where the last good feed left it";
}

TEST_F(Rotation, TheFramesGoOnWhileTheFeedServerHangs) {
  server.route("/Int_Kivo_Google.xml", Route::hanging());
  ASSERT_TRUE(load_elements("PromoBanner"));
  int frames = 0;
  double slowest = 0;
  ASSERT_TRUE(gw::test::run_until(engine, [&] {
    const auto t0 = std::chrono::steady_clock::now();
    // The condition runs a frame of its own so that its duration can be measured apart from the
    // waiting helper's work.
    engine.frame(gw::test::kFrame);
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
    return !lines_starting("Velka icon ERROR: ").empty();
  }));
  // Enough timed frames to show that the loop kept turning during the wait; with a handful, the
  // slowest time would say little.
  EXPECT_GE(frames, 20);
  // A frame that waited for the server would last its whole timeout.
  EXPECT_LT(slowest, 0.9 * double(http.limits().total_timeout_ms) / 1000.0) << "no frame waits out the hanging server";
  EXPECT_EQ(lines_starting("Velka icon ERROR: Operation timed out").size(), 1u);
  EXPECT_EQ(shown("PromoBanner"), "");
  // No feed was read, so the first game is still the next pick.
  EXPECT_EQ(PromoBanner::pickGame, 0);
}

// ---- The reading rules, on documents given straight to the reader ----

namespace {

// Keeps one banner per test and calls its reading methods directly, so a result depends on the
// XML, the banner's fields and the class-wide counter. Tests that loop over cases must put those
// back themselves.
class Reading : public gw::test::PromoFixture {
protected:
  void SetUp() override {
    PromoFixture::SetUp();
    ASSERT_TRUE(load_elements("PromoBanner"));  // no frame runs: the banner's own fetch never starts
    banner = engine.find_component<PromoBanner>();
  }
  // One fetch's reading of `xml`: the picture addresses whose download it started.
  std::vector<std::string> read(const std::string& xml, bool* whole = nullptr) {
    gw::XmlDocument doc;
    EXPECT_TRUE(doc.parse(xml, "test"));
    // Cleared before the reading, since the result is gathered from the log and must hold this
    // fetch's lines alone.
    log.clear();
    // The count has to be read first because the pick wraps by it. A bad count short-circuits the
    // games, so the counter does not move.
    const bool w =
        banner->ProcessGamesCount(doc.select("games/count")) && banner->ProcessGames(doc.select("games/game"));
    if (whole) *whole = w;
    std::vector<std::string> started;
    // 25 is the length of the prefix "starting thumb setting : ", which leaves the bare address.
    for (const std::string& l : lines_starting("starting thumb setting : ")) started.push_back(l.substr(25));
    return started;
  }
  // A feed whose entries have these ids; entry k's picture address is "t<k>" (k from 0).
  static std::string feed(const std::vector<std::string>& counts, const std::vector<std::string>& ids) {
    std::string x = "<games>";
    for (const auto& c : counts) x += "<count id=\"" + c + "\"/>";
    // Addresses and titles are numbered by position and not by id, so entries that share an id can
    // still be told apart.
    for (std::size_t k = 0; k < ids.size(); ++k)
      x += "<game id=\"" + ids[k] + "\"><promoText>g" + std::to_string(k) + "</promoText><thumbURL>t" +
           std::to_string(k) + "</thumbURL><Link>https://store.example/x" + std::to_string(k) + "</Link></game>";
    return x + "</games>";
  }
  PromoBanner* banner = nullptr;
};

using Picks = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(Reading, TheCountDecidesTheRotation) {
  struct Case {
    const char* what;
    std::vector<std::string> counts, ids;
    Picks per_fetch;
    int count_after;
  };
  // With a count of 5 and three entries, fetches 4 and 5 look for ids 4 and 5, find none and start
  // no picture; fetch 6 wraps to id 1. With a count of 2 and three entries, the pick goes 1, 2, 1,
  // 2 and id 3 is not reached.
  const Case cases[] = {
      {"a count above the entries: two fetches pick nothing",
       {"5"},
       {"1", "2", "3"},
       {{"t0"}, {"t1"}, {"t2"}, {}, {}, {"t0"}},
       5},
      {"a count of 0 always picks entry 1", {"0"}, {"1", "2"}, {{"t0"}, {"t0"}, {"t0"}}, 0},
      {"a count below 0 always picks entry 1", {"-2"}, {"1", "2"}, {{"t0"}, {"t0"}}, -2},
      {"no count keeps 3", {}, {"1", "2", "3", "4"}, {{"t0"}, {"t1"}, {"t2"}, {"t0"}}, 3},
      {"the last count wins", {"2", "4"}, {"1", "2", "3", "4"}, {{"t0"}, {"t1"}, {"t2"}, {"t3"}, {"t0"}}, 4},
      {"an entry beyond the count is never found", {"2"}, {"1", "2", "3"}, {{"t0"}, {"t1"}, {"t0"}, {"t1"}}, 2},
      {"ids with spaces and signs", {"2"}, {" +1 ", "2\n"}, {{"t0"}, {"t1"}}, 2},
      {"the same id twice: the last one wins, and only its picture starts", {"1"}, {"1", "2", "1"}, {{"t2"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoBanner::pickGame = 0;
    // The banner outlives the cases, so a count left by one would leak into the next: the case
    // without a count element would start from the -2 of the case before it.
    banner->countAds = 3;
    Picks got;
    for (std::size_t i = 0; i < c.per_fetch.size(); ++i) got.push_back(read(feed(c.counts, c.ids)));
    EXPECT_EQ(got, c.per_fetch);
    EXPECT_EQ(banner->countAds, c.count_after);
  }
  EXPECT_EQ(banner->promoText, "g2") << "of the last case: the later entry with the id";
}

TEST_F(Reading, ThousandsOfEntriesWithThePickedIdCostOnePictureAndOneLine) {
  // Entries 1, 1, 1, ... and a bad one or one of this game among them: the reading goes to the
  // entry that decides, and a picture starts only for the good entry read last before it.
  struct Case {
    const char* what;
    std::string tail;  // after 8000 good entries with id 1
    std::vector<std::string> started;
    std::string text_after;
    bool whole;
  };
  // In the second case the title is already "us" although the entry is this game, so the title is
  // stored before the link is judged. Reading ends there, which is why "never" does not appear,
  // and it still counts as a whole reading. A missing picture makes the reading not whole.
  const Case cases[] = {
      {"all good: the last one wins", "", {"t7999"}, "g7999", true},
      {"then this game: the one before it started, then a fetch of the next",
       "<game id=\"1\"><promoText>us</promoText><thumbURL>t-us</thumbURL><Link>" + std::string(kThisApp) +
           "</Link></game>"
           "<game id=\"1\"><promoText>never</promoText><thumbURL>t-never</thumbURL><Link>l</Link></game>",
       {"t7999"},
       "us",
       true},
      {"then one without its picture: the one before it started, its title read",
       "<game id=\"1\"><promoText>half</promoText><Link>l</Link></game>",
       {"t7999"},
       "half",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoBanner::pickGame = 0;
    banner->countAds = 3;
    std::string xml = feed({"1"}, std::vector<std::string>(8000, "1"));
    // Puts the tail just before the closing tag, after the 8000 entries t0 to t7999.
    xml.insert(xml.size() - std::string("</games>").size(), c.tail);
    bool whole = false;
    EXPECT_EQ(read(xml, &whole), c.started);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(banner->promoText, c.text_after);
    // Bounds the log as a whole, so a line written per entry, 8000 of them, would fail here even
    // if the picture starts were right.
    EXPECT_LE(log.lines().size(), 4u) << "a line or two, not one per entry";
  }
}

TEST_F(Reading, ABadElementStopsTheReadingThereAndWhatCameBeforeStays) {
  struct Case {
    const char* what;
    std::string xml;
    int count_after;
    // 0 if the reading stopped at a count, before the games were begun; 1 if it got to the games,
    // even when the bad element came before the picked one.
    double pick_after;
    std::string text_after, thumb_after;
  };
  // A good entry with the picked id, placed after the bad element: "new" or "t-new" in the banner
  // would mean the reading went on past it.
  const std::string entry1 = "<game id=\"1\"><promoText>new</promoText><thumbURL>t-new</thumbURL><Link>l</Link></game>";
  // Elements before the bad one keep their effect: the count 4 stays when "many" follows it, while
  // 40000 is refused and leaves 3. An id of "1.0" is refused although its value is whole. In the
  // last case the title is replaced before the missing picture is noticed, so the new title stands
  // beside the old address.
  const Case cases[] = {
      {"a count without a number", "<games><count id=\"4\"/><count id=\"many\"/>" + entry1 + "</games>", 4, 0, "old",
       "t-old"},
      {"a count out of range", "<games><count id=\"40000\"/>" + entry1 + "</games>", 3, 0, "old", "t-old"},
      {"a game without an id before the pick", "<games><count id=\"2\"/><game/>" + entry1 + "</games>", 2, 1, "old",
       "t-old"},
      {"a game id that is not whole", "<games><game id=\"1.0\"/>" + entry1 + "</games>", 3, 1, "old", "t-old"},
      {"the picked game without its picture",
       "<games><game id=\"1\"><promoText>new</promoText><Link>l</Link></game></games>", 3, 1, "new", "t-old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoBanner::pickGame = 0;
    banner->countAds = 3;
    // Marker values, so that a field the reading left alone can be told from one it wrote.
    banner->promoText = "old";
    banner->thumbURL = "t-old";
    // Starts as true, so the check for false below can pass only if the reading reported the stop.
    bool whole = true;
    EXPECT_TRUE(read(c.xml, &whole).empty()) << "no picture download";
    EXPECT_FALSE(whole);
    EXPECT_EQ(lines_starting("PromoBanner: feed reading stopped at ").size(), 1u);
    EXPECT_EQ(banner->countAds, c.count_after);
    EXPECT_EQ(PromoBanner::pickGame, c.pick_after);
    EXPECT_EQ(banner->promoText, c.text_after);
    EXPECT_EQ(banner->thumbURL, c.thumb_after);
  }
}
