// Pictures of every front-end scene and of both game scenes from the game program itself
// (--screenshot on SDL's offscreen driver), at 1280x720 and 960x540: each is drawn, UI and all,
// and the smaller one is the same screen scaled down.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/render/pixel_buffer.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

// The defaults stand for failure: exit_code stays -1 unless the program exits normally, and png
// stays empty without a picture.
struct Shot {
  int exit_code = -1;
  std::string out;
  std::optional<gw::PixelBuffer> png;
};

// Runs the game once in its own temporary folder, with a new store, so no run sees another's
// progress. The log and the picture are read into the Shot before the folder goes away on return.
Shot shoot(const std::string& title, const std::string& scene, const std::string& size, int frames) {
  const gw::test::TempDir tmp("gw-ui-shot");
  const fs::path& dir = tmp.path();
  const std::string png = (dir / "shot.png").string(), log = (dir / "out.log").string();
  // Standard output and errors both go to the log, which the tests search for messages. "Game" is
  // reached through --level 1, the other scenes by name.
  std::string cmd = std::string("env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen '") + GW_GAME_EXE + "' --store '" +
                    (dir / "store.db").string() + "' --title " + title + " --size " + size + " --frames " +
                    std::to_string(frames) + " --screenshot '" + png + "'" +
                    (scene == "Game" ? " --level 1" : " --scene " + scene) + " >'" + log + "' 2>&1 </dev/null";
  Shot s;
  // std::system gives a wait status, not the exit code, so it has to be unpacked with the macros.
  const int status = std::system(cmd.c_str());
  if (WIFEXITED(status)) s.exit_code = WEXITSTATUS(status);
  std::ifstream in(log);
  s.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  s.png = gw::PixelBuffer::load_png(png);
  return s;
}

// The share of the picture in construction yellow: the UI's buttons, bars and titles.
double yellow_share(const gw::PixelBuffer& p) {
  long yellow = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const glm::ivec3 c(p.at(x, y));
      // Adds 1 for a match: (255, 204, 0) counts, while white fails on green and blue.
      yellow += c.r > 200 && c.g > 140 && c.g < 215 && c.b < 90;
    }
  return double(yellow) / (double(p.width()) * p.height());
}

// Counts distinct colours on every second pixel each way. Four bits are kept per channel, so (255,
// 204, 0) becomes 0xFC0 and near shades count as one.
std::size_t colours(const gw::PixelBuffer& p) {
  std::set<int> seen;
  for (int y = 0; y < p.height(); y += 2)
    for (int x = 0; x < p.width(); x += 2) {
      const glm::ivec3 c(p.at(x, y));
      seen.insert((c.r / 16) << 8 | (c.g / 16) << 4 | (c.b / 16));
    }
  return seen.size();
}

struct SceneCase {
  const char* title;
  const char* scene;
  int frames = 20;  // the menu's: until the splash ad has closed itself, 3 s in
};

// GoogleTest finds this by argument type and uses it to name the case in failure messages instead
// of dumping its bytes.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.title << ' ' << c.scene; }

class Screens : public testing::TestWithParam<SceneCase> {};

TEST_P(Screens, DrawnWithTheirUiAndTheSameAtTwoSizes) {
  const SceneCase& c = GetParam();
  // The big picture comes first, so a machine without a context skips before a second run.
  const Shot big = shoot(c.title, c.scene, "1280x720", c.frames);
  if (big.out.find("no window") != std::string::npos) GTEST_SKIP() << "no offscreen OpenGL context: " << big.out;
  const Shot small = shoot(c.title, c.scene, "960x540", c.frames);
  ASSERT_EQ(big.exit_code, 0) << big.out;
  ASSERT_EQ(small.exit_code, 0) << small.out;
  // Has to be fatal, since both pictures are dereferenced from here on.
  ASSERT_TRUE(big.png && small.png);
  EXPECT_EQ(big.png->width(), 1280);
  EXPECT_EQ(big.png->height(), 720);
  EXPECT_EQ(small.png->width(), 960);
  EXPECT_EQ(small.png->height(), 540);
  EXPECT_EQ(big.out.find("stays silent"), std::string::npos) << "every clip the scene names exists\n" << big.out;
  EXPECT_EQ(big.out.find("cannot be read"), std::string::npos) << "every picture the scene names exists\n" << big.out;
  EXPECT_EQ(big.out.find("has no field"), std::string::npos) << big.out;
  EXPECT_GT(colours(*big.png), 40u) << "a screen, not a flat fill";
  // Shares are compared, not counts, because the smaller picture has just 9/16 of the pixels. A
  // share of 0.04 lets the other lie between 0.034 and 0.046.
  const double a = yellow_share(*big.png), b = yellow_share(*small.png);
  EXPECT_GT(a, 0.005) << "the UI is drawn";
  EXPECT_NEAR(b, a, a * 0.15) << "the same layout, scaled";
}

const SceneCase kScenes[] = {{"career", "Consent"},      {"career", "Splash"},         {"career", "MainMenu", 200},
                             {"career", "LoadingScene"}, {"career", "LevelSelection"}, {"pipeline", "LevelSelection"},
                             {"career", "Game"},         {"pipeline", "Game"}};

// Test names must be unique, and LevelSelection and Game occur under two titles, so the title goes
// in front: career_Game, pipeline_Game.
INSTANTIATE_TEST_SUITE_P(Ui, Screens, testing::ValuesIn(kScenes), [](const testing::TestParamInfo<SceneCase>& i) {
  return std::string(i.param.title) + "_" + i.param.scene;
});

TEST(ScreenSize, AWindowSizeThatIsNoScreenIsRefused) {
  // Too small, no height, a third part, no number at all, and too wide.
  for (const char* bad : {"12x12", "1280", "1280x720x3", "wide", "99999x720"}) {
    const std::string cmd =
        std::string("'") + GW_GAME_EXE + "' --headless --seconds 0 --size " + bad + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // Exactly 2 is wanted, so a crash or another error code does not pass for a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << bad;
  }
}

}  // namespace
