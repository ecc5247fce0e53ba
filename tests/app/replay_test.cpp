// --record and --replay from outside: a run recorded headless or in a window (on the real
// clock, its frames as long as they came) replays headless with the same trace; a file that is
// no recording is refused before anything starts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/program_support.hpp"
#include "test_support.hpp"

namespace {

using gw::test::read_text;
using gw::test::run_program;

struct RecordCase {
  const char* name;
  bool window;  // recorded in a window (SDL's offscreen driver) on the real clock
  std::vector<std::string> play;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class Replay : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Replay, AReplayGivesTheRecordedRunsTrace) {
  const RecordCase& c = GetParam();
  const gw::test::TempDir dir("gw-replay");
  std::vector<std::string> args = c.play;
  if (!c.window) args.insert(args.begin(), "--headless");
  for (const std::string& a : std::vector<std::string>{"--store", dir / "recorded.sqlite3", "--trace",
                                                       dir / "recorded.jsonl", "--record", dir / "input.jsonl"})
    args.push_back(a);
  const int recorded =
      run_program(args, dir / "recorded.out", "", {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"});
  const std::string out = read_text(dir / "recorded.out");
  if (c.window && out.find("no window") != std::string::npos) GTEST_SKIP() << "no offscreen OpenGL context: " << out;
  ASSERT_TRUE(recorded == 0 || recorded == 3) << out;  // 3: the level was not won in the time
  const std::string trace = read_text(dir / "recorded.jsonl");
  ASSERT_NE(trace.find("\"event\":\"click\""), std::string::npos) << "the play pressed buttons\n" << trace;

  // On a fresh store, as the recorded run had one.
  ASSERT_EQ(run_program({"--headless", "--replay", dir / "input.jsonl", "--store", dir / "replayed.sqlite3", "--trace",
                         dir / "replayed.jsonl"},
                        dir / "replayed.out"),
            0)
      << read_text(dir / "replayed.out");
  EXPECT_EQ(read_text(dir / "replayed.jsonl"), trace);
  EXPECT_EQ(read_text(dir / "replayed.out").find("cannot be pressed"), std::string::npos) << "every press found its button";
}

// The pipeline's autopilot presses the WORK button on screen; the random player taps buttons
// through the UI's pointers and holds keys.
const RecordCase kRecordings[] = {
    {"HeadlessAutopilot", false, {"--title", "pipeline", "--level", "3", "--autoplay", "--seconds", "20"}},
    {"WindowAutopilot", true, {"--title", "pipeline", "--level", "3", "--autoplay", "--seconds", "8"}},
    {"HeadlessRandomPlayer", false, {"--title", "career", "--random-input", "4", "--seconds", "40"}},
};

INSTANTIATE_TEST_SUITE_P(Recorded, Replay, ::testing::ValuesIn(kRecordings),
                         [](const ::testing::TestParamInfo<RecordCase>& i) { return std::string(i.param.name); });

TEST(Replay, AFileThatIsNoRecordingIsRefusedWithItsReason) {
  const gw::test::TempDir dir("gw-replay");
  struct Case {
    const char* what;
    std::string text;
    const char* said;
  };
  const std::string head = R"({"recording": 1, "title": "career", "level": 1, "scene": "", "seed": null})";
  const Case cases[] = {
      {"not JSON", "hello\n", "is not one (line 1"},
      {"no header", R"({"f": 1, "dt": 0.016})" "\n", "no recording header"},
      {"frames out of order", head + "\n" + R"({"f": 2, "dt": 0.016})" + "\n", "frames out of order"},
      {"a frame of an hour", head + "\n" + R"({"f": 1, "dt": 3600})" + "\n", "frame length out of range"},
      {"an axis that is no number", head + "\n" + R"({"f": 1, "dt": 0.016, "axes": {"Steer": "left"}})" + "\n",
       "line 2"},
      {"a title of another game", R"({"recording": 1, "title": "golf"})" "\n", "names no title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "bad.jsonl", std::ios::trunc) << c.text;
    EXPECT_EQ(run_program({"--headless", "--replay", dir / "bad.jsonl", "--store", dir / "s.sqlite3"}, dir / "out"), 2);
    const std::string out = read_text(dir / "out");
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
  EXPECT_EQ(run_program({"--headless", "--replay", dir / "missing.jsonl"}, dir / "out"), 2);
  EXPECT_NE(read_text(dir / "out").find("cannot read the recording"), std::string::npos);
}

}  // namespace
