// The program from outside: flags, exit codes, the log, the trace and the store it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/program_support.hpp"
#include "game_test_support.hpp"
#include "platform/net/test_http_server.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the game with these arguments, its output thrown away; returns the exit code.
int run_game(std::vector<std::string> args) { return gw::test::run_program(std::move(args), "/dev/null"); }

using gw::test::has_line;
using gw::test::read_text;

// Gives each test a new temporary directory, removed afterwards, so no store, log or trace carries
// over between tests. The program runs as a separate process, and what it did is read back from
// the files that at() names in there.
class Runner : public ::testing::Test {
protected:
  void SetUp() override { dir = gw::test::make_temp_dir(); }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const std::string& name) const { return (fs::path(dir) / name).string(); }
  std::string dir;
};

}  // namespace

TEST_F(Runner, ALevelStoredFromTheCommandLineIsPlayedAndKept) {
  // Neither file exists yet, so whatever the store holds afterwards was written by the run.
  const std::string store = at("S"), log = at("L");
  ASSERT_EQ(
      run_game({"--headless", "--title", "career", "--level", "12", "--seconds", "1", "--store", store, "--log", log}),
      0);
  EXPECT_TRUE(has_line(log, "level 12"));
  {
    // Opened only once the program has exited, and closed by the end of this block before the
    // second run uses the same file.
    gw::KeyValueStore s(store);
    for (const char* k :
         {"level", "levelUnlock", "score", "rateUs", "control", "swordSelected", "sword1Unlock", "sword2Unlock"})
      EXPECT_TRUE(s.has_key(k)) << k;
    EXPECT_EQ(s.get_int("level", 0), 12);
    // Starting at level 12 on an empty store unlocks up to 12, as if levels 1 to 11 had been won.
    EXPECT_EQ(s.get_int("levelUnlock", 0), 12) << "the levels before count as done";
  }
  // The second run names no level, so 12 can only come from the store. Its separate log keeps the
  // first run's "level 12" line from satisfying the check.
  const std::string log2 = at("L2");
  ASSERT_EQ(run_game({"--headless", "--title", "career", "--scene", "Game", "--seconds", "1", "--store", store, "--log",
                      log2}),
            0);
  EXPECT_TRUE(has_line(log2, "level 12"));
}

TEST_F(Runner, ThePipelineTraceShowsTheFirstInstruction) {
  const std::string trace = at("T"), log = at("L");
  ASSERT_EQ(run_game({"--headless", "--title", "pipeline", "--level", "2", "--seconds", "5", "--store", at("S"),
                      "--log", log, "--trace", trace}),
            0);
  EXPECT_TRUE(has_line(log, "level 2"));
  std::vector<nlohmann::json> popups;
  bool hidden_at_four = false;
  for (const auto& e : gw::test::json_lines(trace)) {
    ASSERT_TRUE(e.contains("t")) << e.dump();
    if (e["event"] == "popup") popups.push_back(e);
    // Measured on the trace's "real" clock from the first popup: one shown at 0.50 must be hidden
    // between 4.48 and 4.52. If a popup_hidden came before any popup, at(0) would throw and fail
    // the test.
    if (e["event"] == "popup_hidden")
      hidden_at_four = std::abs(e["real"].get<double>() - popups.at(0)["real"].get<double>() - 4.0) < 0.02;
  }
  // Exactly one popup in the five seconds, which also makes popups[0] below valid to read.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]["text"], "Drive the magnet excavator to the site");
  EXPECT_EQ(popups[0]["seconds"], 4);
  EXPECT_TRUE(hidden_at_four);
}

TEST_F(Runner, ACorruptStoreIsSetAsideAndProgressIsSavedAfresh) {
  const std::string store = at("S");
  const std::string garbage = "this is not a database, just some bytes \x01\x02\x03";
  std::ofstream(store, std::ios::binary) << garbage;
  ASSERT_EQ(run_game({"--headless", "--level", "3", "--seconds", "1", "--store", store, "--log", at("L")}), 0);
  bool kept = false;
  // Matches on the start of the name only, leaving the rest of it open, and compares the whole
  // content, so a truncated or rewritten copy does not count.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("S.bad", 0) == 0) kept = read_text(e.path()) == garbage;
  EXPECT_TRUE(kept) << "the bad file's bytes are kept under another name";
  // The original path must now hold a working store, with the level given on the command line
  // saved in it.
  gw::KeyValueStore s(store);
  EXPECT_EQ(s.get_int("level", 0), 3);
}

TEST_F(Runner, BadArgumentsExitWithTwo) {
  // The limits depend on the title: career ends at 20 and pipeline at 10, so 21 and pipeline's 11
  // are each one too many. Quality names are matched exactly, capitals included, and an empty one
  // is refused as well.
  const std::vector<std::vector<std::string>> cases = {
      {"--level", "0"},
      {"--level", "21"},
      {"--title", "pipeline", "--level", "11"},
      {"--title", "nope"},
      {"--scene", "NoSuchScene"},
      {"--seconds", "-1"},
      {"--bogus"},
      {"--level", "many"},
      {"--random-input", "x"},
      // A feed host is the bundled feeds or an http(s) address, nothing a reader could be
      // pointed at on the disk or in another scheme.
      {"--feed-host", "file:/etc"},
      {"--feed-host", "ftp://127.0.0.1"},
      {"--feed-host", "http://"},
      {"--feed-host", "127.0.0.1:8080"},
      {"--feed-host", "http://a b"},
      {"--feed-host", "https://me@host"},
      {"--quality", "ultra"},
      {"--quality", "Medium"},
      {"--quality", ""},
  };
  // Each case is copied because the common flags are added to it. The text for a failure is built
  // first, so it shows only the arguments under test.
  for (auto c : cases) {
    std::string shown;
    for (const auto& a : c) shown += a + " ";
    c.insert(c.begin(), "--headless");
    // Should a case be accepted after all, its run would write to the test's own directory.
    c.push_back("--store");
    c.push_back(at("S"));
    EXPECT_EQ(run_game(c), 2) << shown;
  }
}

// --feed-host (or GW_FEED_HOST) points both feeds of a run at a tester's own server; the flag
// wins over the variable, and the next run without either goes back to the bundled feeds.
TEST_F(Runner, TheFeedHostOfARunIsWhereTheMainMenuFetchesItsFeeds) {
  // Both servers offer the same paths, so their hit counts alone tell which host a run went to.
  gw::test::TestHttpServer flag_server, env_server;
  for (auto* s : {&flag_server, &env_server}) {
    s->route("/Int_Kivo_Google.xml",
             gw::test::TestHttpServer::Route::answer(
                 "<games><count id=\"1\"/><game id=\"1\"><promoText>Test Game</promoText>"
                 "<thumbURL>http://" +
                 s->host() + "/p.png</thumbURL><Link>https://example.org/test</Link></game></games>"));
    s->route("/Ads_iOS.xml", gw::test::TestHttpServer::Route::answer("<games><count id=\"0\"/></games>"));
  }
  // The tag gives each run its own store and log, so nothing saved by one menu visit affects the
  // next. The program inherits the test's environment, which is how GW_FEED_HOST reaches it.
  auto menu = [&](std::vector<std::string> extra, const std::string& tag) {
    std::vector<std::string> args = {"--headless", "--scene",     "MainMenu", "--seconds",  "3",
                                     "--store",    at("S" + tag), "--log",    at("L" + tag)};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_game(args);
  };
  ::setenv("GW_FEED_HOST", ("http://" + env_server.host()).c_str(), 1);
  ASSERT_EQ(menu({"--feed-host", "http://" + flag_server.host()}, "a"), 0);
  EXPECT_GE(flag_server.hits("/Int_Kivo_Google.xml"), 1) << "the promotion feed came from the flag's host";
  EXPECT_GE(flag_server.hits("/Ads_iOS.xml"), 1) << "and the ad switch's too";
  EXPECT_EQ(env_server.hits("/Int_Kivo_Google.xml"), 0) << "the flag wins over the variable";

  ASSERT_EQ(menu({}, "b"), 0);
  EXPECT_GE(env_server.hits("/Int_Kivo_Google.xml"), 1) << "without the flag, the variable's host";
  ::unsetenv("GW_FEED_HOST");

  // Taken after the variable is unset. The counts are cumulative, so an unchanged sum means that
  // neither server was asked again.
  const int before = flag_server.hits("/Int_Kivo_Google.xml") + env_server.hits("/Int_Kivo_Google.xml");
  ASSERT_EQ(menu({}, "c"), 0);
  EXPECT_EQ(flag_server.hits("/Int_Kivo_Google.xml") + env_server.hits("/Int_Kivo_Google.xml"), before)
      << "a run without either reads the bundled feeds";
}

// Every career level, played headless by the autopilot from the command line, is won within
// 900 seconds and opens the next level.
class AutoplayRunner : public Runner, public ::testing::WithParamInterface<int> {};

// Each level starts on a new store with --level, so the levels do not depend on one another or on
// the order they run in.
TEST_P(AutoplayRunner, TheAutopilotWinsTheLevelAndTheNextOneOpens) {
  const int level = GetParam();
  const std::string store = at("S"), log = at("L");
  ASSERT_EQ(run_game({"--headless", "--title", "career", "--level", std::to_string(level), "--autoplay", "--seconds",
                      "900", "--store", store, "--log", log}),
            0);
  EXPECT_TRUE(has_line(log, "Level Complete"));
  const std::string text = read_text(log);
  EXPECT_NE(text.find("autoplay level " + std::to_string(level) + ": complete, game time "), std::string::npos) << text;
  gw::KeyValueStore s(store);
  // Winning level 1 unlocks 2 and winning 19 unlocks 20; winning 20 leaves it at 20, as there is
  // no level after it.
  EXPECT_EQ(s.get_int("levelUnlock", 0), std::min(level + 1, 20));
}

// Range leaves out its end, so this is levels 1 to 20.
INSTANTIATE_TEST_SUITE_P(Career, AutoplayRunner, ::testing::Range(1, 21));

// Pipeline levels played headless by the autopilot from the command line: each is won within
// 900 seconds, with the level's instructions popping up in the order the play brings them.
struct PipelineAutoplay {
  int level;
  // The full list expected, in order and with repeats; an empty one means that no popup may appear
  // at all.
  std::vector<std::string> popups;
};

// GoogleTest finds this by argument type and prints the case with it in messages, instead of the
// struct's raw bytes.
void PrintTo(const PipelineAutoplay& c, std::ostream* os) { *os << "pipeline level " << c.level; }

class PipelineAutoplayRunner : public Runner, public ::testing::WithParamInterface<PipelineAutoplay> {};

// Takes the popup texts from the trace in the order they were written and compares them as one
// list, so a missing, extra, repeated or swapped instruction fails the level.
TEST_P(PipelineAutoplayRunner, TheAutopilotWinsTheLevelWithItsInstructionsInOrder) {
  const PipelineAutoplay& c = GetParam();
  const std::string store = at("S"), log = at("L"), trace = at("T");
  ASSERT_EQ(run_game({"--headless", "--title", "pipeline", "--level", std::to_string(c.level), "--autoplay",
                      "--seconds", "900", "--store", store, "--log", log, "--trace", trace}),
            0)
      << read_text(log);
  EXPECT_TRUE(has_line(log, "Level Complete"));
  std::vector<std::string> shown;
  std::istringstream lines(read_text(trace));
  for (std::string line; std::getline(lines, line);) {
    // With exceptions turned off, a line that does not parse gives a discarded value, which is no
    // object and is skipped below.
    const auto e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_object() && e.value("event", "") == "popup") shown.push_back(e.value("text", ""));
  }
  EXPECT_EQ(shown, c.popups);
}

// Used once for level 1 and five times in a row for level 6. The texts are compared exactly, so
// they keep the game's own spelling.
const std::string kUnloadMud = "Unload the mud on highlighted place";
INSTANTIATE_TEST_SUITE_P(
    Pipeline, PipelineAutoplayRunner,
    ::testing::Values(PipelineAutoplay{1,
                                       {"Drive the excavator to the site and dig the defected place", kUnloadMud,
                                        "Park the excavator on highlighted place",
                                        "Go near the buldozer hand and stand in it's hand"}},
                      PipelineAutoplay{
                          2,
                          {"Drive the magnet excavator to the site", "Pick the Pipe and place it on it's place",
                           "Park the excavator on highlighted place",
                           "Go near the buldozer hand and stand in it's hand"}},
                      PipelineAutoplay{3, {"Drive the Van to the colonial house", "Take the pipe from van"}},
                      PipelineAutoplay{4,
                                       {"Drive the Loader to the colonial house",
                                        "Pick the pipe from loader using magnet and place it between buildings"}},
                      PipelineAutoplay{5, {"Pick the hydrant and drive to the place"}},
                      PipelineAutoplay{6, std::vector<std::string>(5, kUnloadMud)}, PipelineAutoplay{7, {}},
                      PipelineAutoplay{8, {}}, PipelineAutoplay{9, {}}, PipelineAutoplay{10, {}}),
    [](const auto& test) { return "Level" + std::to_string(test.param.level); });

// Exit code 3 sets a level that was not won apart from bad arguments, which give 2, and from a
// win, which gives 0.
TEST_F(Runner, AnAutoplayRunOutOfTimeExitsWithThreeAndSaysSo) {
  const std::string store = at("S"), log = at("L");
  ASSERT_EQ(run_game({"--headless", "--level", "15", "--autoplay", "--seconds", "5", "--store", store, "--log", log}),
            3);
  EXPECT_FALSE(has_line(log, "Level Complete"));
  EXPECT_NE(read_text(log).find("autoplay level 15: not complete, game time 5.00 s"), std::string::npos);
  gw::KeyValueStore s(store);
  // Starting at 15 unlocks 15; without a win it must not move on to 16.
  EXPECT_EQ(s.get_int("levelUnlock", 0), 15);
}

TEST_F(Runner, TheRandomPlayerKeepsToItsLevelAndOneSeedPlaysTheSameGameAgain) {
  // The name prefixes the store, log and trace, so each play starts from an empty store and only
  // the seed can make two traces differ.
  auto play = [&](const std::string& name, const std::string& seed) {
    EXPECT_EQ(run_game({"--headless", "--level", "3", "--random-input", seed, "--seconds", "150", "--store",
                        at(name + "S"), "--log", at(name + "L"), "--trace", at(name + "T")}),
              0);
    return read_text(at(name + "T"));
  };
  // A seed whose player leaves the level a few times in 150 s (the game's own changes can move
  // that; any seed that leaves will do).
  const std::string first = play("a", "10");
  EXPECT_NE(first.find("\"event\":\"click\""), std::string::npos) << "it pressed buttons";
  EXPECT_EQ(play("b", "10"), first) << "the same seed, the same game";
  EXPECT_NE(play("c", "9"), first);

  int starts = 0;
  double ended_after = 0;
  for (const auto& l : gw::test::file_lines(at("aL"))) {
    // "level " is six characters, and from there on only digits may follow: "level 3" counts as a
    // start, while a line with more words after the number is passed over.
    if (l.rfind("level ", 0) == 0 && l.find_first_not_of("0123456789", 6) == std::string::npos) {
      EXPECT_EQ(l, "level 3") << "every start of a level is one of level 3";
      ++starts;
    }
    // Skips the scene's name without storing it. Lines of another form leave ended_after as it
    // was.
    std::sscanf(l.c_str(), "run ended in scene %*s after %lf", &ended_after);
  }
  // One start is the run's own beginning, so a second means a return to the level.
  EXPECT_GE(starts, 2) << "the player left the level and was taken back";
  EXPECT_TRUE(has_line(at("aL"), "random input: 150.0 s played in level 3"));
  // The 150 seconds count play in level 3 only, so the run as a whole must end later than that.
  EXPECT_GT(ended_after, 150.0) << "the time out of the level (loading scene) is not counted";
}

TEST_F(Runner, TheRandomPlayerNeverQuitsNorOpensABrowser) {
  ::setenv("GW_URL_OPENER", "true", 1);  // were one opened after all, nothing would come up
  const std::string log = at("L"), trace = at("T");
  // No --level here, so the player is not held to one level and can wander through the menus,
  // where the quit and link buttons would be.
  ASSERT_EQ(run_game({"--headless", "--random-input", "4", "--seconds", "600", "--store", at("S"), "--log", log,
                      "--trace", trace}),
            0);
  EXPECT_TRUE(has_line(log, "random input: 600.0 s played")) << "it played to the end";
  // Looks at the start of the line only; "opened " further along in a line is allowed.
  for (const auto& l : gw::test::file_lines(log)) EXPECT_NE(l.rfind("opened ", 0), 0u) << l;
  std::set<std::string> scenes;
  for (const auto& l : gw::test::file_lines(trace)) {
    // Unlike in the pipeline test, a line that is not JSON throws here and fails the test.
    const auto e = nlohmann::json::parse(l);
    if (e["event"] == "scene_loaded") scenes.insert(e.value("scene", ""));
  }
  // A set, so going back to a scene already seen adds nothing: four different ones are needed.
  EXPECT_GE(scenes.size(), 4u) << "it found its way through the front end";
}
