// The game program with a window: screenshots on the fixed clock, the real clock, and the one
// line and headless run when no window can be had. Runs the built program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/pixel_buffer.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

// One row of the run table: what to start the program with, and what its exit code, its log and
// the screenshot file must look like afterwards. The parts of it that hold "{shot}" are filled in
// by the test, since the temporary directory is not known until then.
struct RunCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores.
  const char* name;
  const char* video_driver;
  std::vector<std::string> args;  // "{shot}" stands for the screenshot's path
  int exit_code;
  std::vector<std::string> said;  // parts of log lines that must appear
  // Searched for exactly as written: "{shot}" is not replaced here, unlike in `args` and `said`.
  std::vector<std::string> not_said;
  // Checked both ways: with false, a screenshot file that exists after the run is a failure too.
  bool picture;
};

const std::vector<std::string> kCareer = {"--title", "career", "--level", "1"};

std::vector<std::string> career(std::vector<std::string> more) {
  std::vector<std::string> a = kCareer;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// On the fixed clock 3 frames take 0.05 s, so one frame is 1/60 s. In the second row 0.1 s is
// therefore reached after 6 frames, long before the 600 asked for, which shows that the sooner
// limit wins. The last three rows expect exit code 2 for options that contradict each other or are
// out of range.
const RunCase kRunCases[] = {
    {"ScreenshotAfterFramesOnTheFixedClock",
     "offscreen",
     career({"--screenshot", "{shot}", "--frames", "3"}),
     0,
     {"screenshot {shot} saved (1280x720)", "run ended in scene Game after 0.05 s (game time 0.05 s)"},
     {"no window"},
     true},
    {"ScreenshotStopsAtSecondsIfSooner",
     "offscreen",
     career({"--screenshot", "{shot}", "--frames", "600", "--seconds", "0.1"}),
     0,
     {"screenshot {shot} saved", "after 0.10 s"},
     {},
     true},
    {"WindowRunsOnTheRealClockUntilSeconds",
     "offscreen",
     career({"--seconds", "0.3"}),
     0,
     {"run ended in scene Game after 0.3"},
     {"no window", "screenshot"},
     false},
    {"NoVideoFallsBackToHeadless",
     "no-such-driver",
     career({"--seconds", "0.2"}),
     0,
     {"no window could be opened (", "): running headless", "run ended in scene Game after 0.20 s"},
     {},
     false},
    {"NoVideoCannotTakeAScreenshot",
     "no-such-driver",
     career({"--screenshot", "{shot}"}),
     1,
     {"cannot take the screenshot {shot} without a window"},
     {"run ended"},
     false},
    {"HeadlessNeverAsksForAWindow",
     "no-such-driver",
     career({"--headless", "--seconds", "0.1"}),
     0,
     {"run ended in scene Game after 0.10 s"},
     {"no window"},
     false},
    {"ScreenshotIsRefusedWhenHeadless", "offscreen", career({"--headless", "--screenshot", "{shot}"}), 2, {}, {}, false},
    {"FramesNeedAScreenshot", "offscreen", career({"--frames", "3"}), 2, {}, {}, false},
    {"FramesMustBePositive", "offscreen", career({"--screenshot", "{shot}", "--frames", "0"}), 2, {}, {}, false},
};

// The search goes on behind the text just put in, so a `to` that contains `from` does not loop for
// ever; `quoted` depends on that. `from` must not be empty, as an empty string is found at each
// position and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so the word
// is closed, an escaped quote added and the word opened again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) { return "'" + replace_all(s, "'", "'\\''") + "'"; }

struct GameRun {
  // Stays -1 if the shell could not be started or was ended by a signal, which no row of the table
  // expects.
  int exit_code = -1;
  std::string out;  // what it wrote to stdout and stderr
};

// Runs the game in `dir` (its store goes there) with this video driver.
GameRun run_game(const fs::path& dir, const char* video_driver, const std::vector<std::string>& args) {
  // The variables are set through env for the child alone, so the test process keeps its own video
  // driver.
  std::string cmd = std::string("env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=") + video_driver + " " +
                    quoted(GW_GAME_EXE) + " --store " + quoted((dir / "store.db").string());
  for (const std::string& a : args) cmd += " " + quoted(a);
  const fs::path log = dir / "out.log";
  // The order matters: stderr is sent to where stdout goes at that moment, so the redirection to
  // the log has to come first. Empty input keeps the program from waiting on a terminal.
  cmd += " >" + quoted(log.string()) + " 2>&1 </dev/null";
  // Returns when the program has ended, so the log is complete when it is read below.
  const int status = std::system(cmd.c_str());
  GameRun r;
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  std::ifstream in(log);
  r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class WindowModeTest : public testing::TestWithParam<RunCase> {};

TEST_P(WindowModeTest, Runs) {
  const RunCase& c = GetParam();
  const gw::test::TempDir tmp("gw-window-mode");
  const fs::path& dir = tmp.path();
  const std::string shot = (dir / "shot.png").string();
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(replace_all(a, "{shot}", shot));
  const GameRun r = run_game(dir, c.video_driver, args);
  const std::string& out = r.out;
  const int status_code = r.exit_code;
  // Without an offscreen context the program falls back to headless and still exits with 0, so the
  // log is what tells. Rows with another driver are not skipped, because there the message is the
  // expected result, and neither are rows that expect a refusal.
  if (c.exit_code == 0 && std::string(c.video_driver) == "offscreen" && out.find("no window") != std::string::npos)
    GTEST_SKIP() << "no offscreen OpenGL context here: " << out;

  EXPECT_EQ(status_code, c.exit_code) << out;
  for (const std::string& s : c.said)
    EXPECT_NE(out.find(replace_all(s, "{shot}", shot)), std::string::npos) << s << "\n" << out;
  for (const std::string& s : c.not_said) EXPECT_EQ(out.find(s), std::string::npos) << s << "\n" << out;

  EXPECT_EQ(fs::exists(shot), c.picture);
  // The check above does not stop the test, so the file's existence is asked again before loading
  // it.
  if (c.picture && fs::exists(shot)) {
    const auto png = gw::PixelBuffer::load_png(shot);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width(), 1280);
    EXPECT_EQ(png->height(), 720);
    bool drawn = false;  // a back buffer read after the swap, or never drawn, comes out black
    // Looks at each eighth pixel both ways, 160 by 90 points for a 1280x720 picture, and stops at
    // the first that is not black.
    for (int y = 0; y < png->height() && !drawn; y += 8)
      for (int x = 0; x < png->width() && !drawn; x += 8) drawn = png->at(x, y) != glm::u8vec3(0);
    EXPECT_TRUE(drawn);
  }
}

INSTANTIATE_TEST_SUITE_P(Game, WindowModeTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

TEST(WindowMode, TheSameScreenshotRunGivesTheSamePicture) {
  const gw::test::TempDir tmp("gw-window-mode");
  const fs::path& dir = tmp.path();
  std::vector<gw::PixelBuffer> pictures;
  // Both runs share the directory and with it the store's path; just the picture's name differs.
  for (const char* name : {"first.png", "second.png"}) {
    const std::string shot = (dir / name).string();
    const GameRun r = run_game(dir, "offscreen", career({"--screenshot", shot, "--frames", "20"}));
    if (r.out.find("no window") != std::string::npos) GTEST_SKIP() << "no offscreen OpenGL context here: " << r.out;
    ASSERT_EQ(r.exit_code, 0) << r.out;
    auto png = gw::PixelBuffer::load_png(shot);
    ASSERT_TRUE(png.has_value());
    pictures.push_back(std::move(*png));
  }
  // Equal sizes must be certain before the comparison below, which takes its length from the first
  // picture and would otherwise read past the end of a smaller second one.
  ASSERT_EQ(pictures[0].width(), pictures[1].width());
  ASSERT_EQ(pictures[0].height(), pictures[1].height());
  // Four bytes a pixel, so 3,686,400 bytes for a 1280x720 picture. One differing byte fails the
  // test.
  EXPECT_EQ(0, std::memcmp(
                   pictures[0].data(), pictures[1].data(),
                   static_cast<std::size_t>(pictures[0].width()) * static_cast<std::size_t>(pictures[0].height()) * 4));
}

}  // namespace
