// Saving when the disk is full or the data folder is read-only: the game runs on with its
// progress in memory, says so once in the log, and saves everything once the disk lets it.
// The folder is a tiny tmpfs mounted for the test, so the disk really is full (ENOSPC) or
// read-only (EROFS) for root as well; without the right to mount, the tests are skipped.
// The program's own cases follow: a full disk and a file size limit at exit (what could not be
// saved waits for the next start), and a second copy of the game on a store in use.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_flow/preferences.hpp"
#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"
#include "robustness/robustness_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 8> kKeys = {"level",   "levelUnlock",   "score",        "rateUs",
                                              "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

// A tmpfs of `bytes` on a folder of its own, unmounted at the end.
class SmallDisk {
public:
  explicit SmallDisk(std::size_t bytes) : dir_("gw-disk") {
    const std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("gw-test", dir_.path().c_str(), "tmpfs", 0, opts.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  bool set_read_only(bool ro) {
    return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | (ro ? MS_RDONLY : 0), nullptr) == 0;
  }
  // Writes a file until the disk is full; returns whether it filled up.
  bool fill() {
    std::FILE* f = std::fopen((*this / "filler").c_str(), "wb");
    if (!f) return false;
    static const std::array<char, 4096> block{};
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
    return true;
  }
  void free_space() { fs::remove(*this / "filler"); }

private:
  gw::test::TempDir dir_;
  bool mounted_ = false;
};

int lines_containing(const gw::log::Capture& log, const std::string& part) {
  int n = 0;
  for (const std::string& l : log.lines()) n += l.find(part) != std::string::npos;
  return n;
}

// What a fresh start of the game would read from the file.
std::array<int, 8> on_disk(const std::string& path) {
  gw::log::Capture quiet;
  gw::KeyValueStore s(path);
  std::array<int, 8> v{};
  for (std::size_t k = 0; k < kKeys.size(); ++k) v[k] = s.get_int(kKeys[k], -1);
  return v;
}

std::array<int, 8> in_memory(const Preferences& p) {
  return {p.Level(),   p.LevelUnlock(),   p.Score(),        p.RateUs(),
          p.Control(), p.SwordSelected(), p.Sword1Unlock(), p.Sword2Unlock()};
}

class StoreUnwritable : public ::testing::Test {
protected:
  // What a failing store could not save at close goes to this test's own state folder.
  void SetUp() override { ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1); }
  void TearDown() override {
    Preferences::Forget();
    gw::KeyValueStore::close_global();
  }
  Preferences& start_game(const std::string& path) {
    gw::KeyValueStore::open_global(path);
    Preferences::Forget();
    return Preferences::Instance();
  }
  gw::test::TempDir state_{"gw-state"};
  gw::log::Capture log;
};

}  // namespace

TEST_F(StoreUnwritable, AFullDiskKeepsProgressInMemoryAndSavesWhenSpaceIsBack) {
  SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string path = disk / "progress.sqlite3";
  Preferences& p = start_game(path);
  p.Level(2);
  ASSERT_EQ(on_disk(path)[0], 2);

  ASSERT_TRUE(disk.fill());
  for (int i = 0; i < 40; ++i) p.Score(100 + i);  // every save fails; the game goes on
  p.Level(3);
  EXPECT_EQ(p.Score(), 139);
  EXPECT_EQ(lines_containing(log, "store: cannot save progress to " + path), 1) << "said once";
  EXPECT_EQ(on_disk(path)[0], 2) << "the last save that fitted is intact";

  disk.free_space();
  p.LevelUnlock(3);
  EXPECT_EQ(lines_containing(log, "store: saving progress to " + path + " works again"), 1);
  EXPECT_EQ(on_disk(path), in_memory(p)) << "everything kept in memory reached the disk";
  EXPECT_EQ(on_disk(path)[2], 139);
}

TEST_F(StoreUnwritable, AReadOnlyFolderKeepsProgressInMemoryAndSavesWhenWritable) {
  SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string path = disk / "saves/progress.sqlite3";
  ASSERT_TRUE(disk.set_read_only(true));
  Preferences& p = start_game(path);
  for (int i = 0; i < 20; ++i) p.Score(i);
  p.Level(4);
  EXPECT_EQ(p.Level(), 4);
  int store_lines = 0;
  for (const std::string& l : log.lines()) store_lines += l.rfind("store:", 0) == 0;
  EXPECT_EQ(store_lines, 1) << "one line when the store could not be opened, none for each failed save";

  ASSERT_TRUE(disk.set_read_only(false));
  p.Control(2);
  EXPECT_EQ(lines_containing(log, "store: saving progress to " + path + " works again"), 1);
  EXPECT_EQ(on_disk(path), in_memory(p));
}

// The last run saved level 7; this run starts while the folder is read-only. The player
// still sees level 7, and a save made then, once the folder is writable again, must not put
// the defaults back over the rest of the progress.
TEST_F(StoreUnwritable, ProgressSavedBeforeTheFolderWentReadOnlyIsNeitherHiddenNorOverwritten) {
  SmallDisk disk(1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string path = disk / "progress.sqlite3";
  {
    Preferences& earlier = start_game(path);
    earlier.Level(7);
    earlier.LevelUnlock(7);
    earlier.Score(700);
    Preferences::Forget();
    gw::KeyValueStore::close_global();
  }
  ASSERT_TRUE(disk.set_read_only(true));
  Preferences& p = start_game(path);
  EXPECT_EQ(p.Level(), 7) << "the saved progress is read from a read-only folder";
  EXPECT_EQ(p.LevelUnlock(), 7);
  p.Score(750);
  ASSERT_TRUE(disk.set_read_only(false));
  p.Control(2);
  const std::array<int, 8> saved = on_disk(path);
  EXPECT_EQ(saved, in_memory(p));
  EXPECT_EQ(saved[0], 7);
  EXPECT_EQ(saved[1], 7);
  EXPECT_EQ(saved[2], 750);
}

// Starts the game with these arguments and XDG_STATE_HOME set to `state`, and with files
// limited to `max_file_bytes` when given (ulimit -f); finish_game() waits for its exit status
// (-1 when a signal ended it).
pid_t start_game(std::vector<std::string> args, const std::string& state, rlim_t max_file_bytes = RLIM_INFINITY) {
  args.insert(args.begin(), GW_GAME_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string state_env = "XDG_STATE_HOME=" + state;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_STATE_HOME=", 0) != 0) envp.push_back(*e);
  envp.push_back(state_env.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const rlimit limit{max_file_bytes, max_file_bytes};
    if (max_file_bytes != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

int finish_game(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_game(std::vector<std::string> args, const std::string& state, rlim_t max_file_bytes = RLIM_INFINITY) {
  return finish_game(start_game(std::move(args), state, max_file_bytes));
}

std::vector<std::string> store_lines_of(const std::string& log_path) {
  std::ifstream in(log_path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (line.find("store: ") != std::string::npos) out.push_back(line);
  return out;
}

// The program itself, its progress on a disk with no byte free: it plays its demo to the end,
// says once that it cannot save, and at exit keeps what it could not save in the user's state
// folder (beside the store is full too); the next start, with space again, saves it.
TEST(StoreUnwritableGame, TheGameRunsOnAFullDiskAndKeepsItsProgressForTheNextStart) {
  SmallDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  ASSERT_TRUE(disk.fill());
  gw::test::TempDir logs;
  const std::string log_path = logs / "game.log", state = logs / "state", store = disk / "progress.sqlite3";
  EXPECT_EQ(run_game({"--headless", "--level", "2", "--seconds", "3", "--store", store, "--log", log_path}, state), 0);
  const std::vector<std::string> lines = store_lines_of(log_path);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  ASSERT_EQ(lines.size(), 2u) << all;
  EXPECT_NE(lines[0].find("progress is kept in memory"), std::string::npos) << lines[0];
  const std::vector<std::string> recovery = gw::KeyValueStore::recovery_paths(store);
  ASSERT_FALSE(recovery.empty());
  EXPECT_NE(lines[1].find("the unsaved values are kept in " + state + "/groundworks/unsaved/"), std::string::npos)
      << lines[1];
  EXPECT_FALSE(fs::exists(recovery[0])) << "the full disk took no recovery file";

  disk.free_space();
  const std::string log2 = logs / "again.log";
  EXPECT_EQ(run_game({"--headless", "--scene", "MainMenu", "--seconds", "0", "--store", store, "--log", log2}, state),
            0);
  const std::vector<std::string> again = store_lines_of(log2);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0].find("store: restored 8 values that a closing game could not save, from " + state),
            std::string::npos)
      << again[0];
  const std::array<int, 8> saved = on_disk(store);
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(saved[1], 2);
  EXPECT_TRUE(fs::is_empty(state + "/groundworks/unsaved")) << "the recovery file goes once its values are saved";
}

// Files limited to 8 KiB (ulimit -f): the store's first commit is bigger, and the write past
// the limit is a failed write, not a SIGXFSZ that kills the game. The unsaved values, small
// enough, wait beside the store for a start without the limit.
TEST(StoreUnwritableGame, AFileSizeLimitIsAFailedWriteNotTheEndOfTheGame) {
  gw::test::TempDir dir;
  const std::string store = dir / "progress.sqlite3", log_path = dir / "game.log";
  EXPECT_EQ(run_game({"--headless", "--level", "3", "--seconds", "1", "--store", store, "--log", log_path},
                     dir / "state", 8 * 1024),
            0);
  const std::vector<std::string> lines = store_lines_of(log_path);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(all.find("store: cannot"), std::string::npos) << all;
  EXPECT_NE(all.find("the unsaved values are kept in " + store + ".unsaved"), std::string::npos) << all;

  EXPECT_EQ(run_game({"--headless", "--scene", "MainMenu", "--seconds", "0", "--store", store}, dir / "state"), 0);
  const std::array<int, 8> saved = on_disk(store);
  EXPECT_EQ(saved[0], 3);
  EXPECT_EQ(saved[1], 3);
  EXPECT_FALSE(fs::exists(store + ".unsaved"));
}

// Two copies of the game on one store: the one that came second says so and saves nothing, so
// the first one's progress (level 17 open) is never taken back to the second one's 6.
TEST(StoreUnwritableGame, ASecondCopyOnTheSameStorePlaysWithoutSaving) {
  gw::test::TempDir dir;
  const std::string store = dir / "progress.sqlite3", first_log = dir / "first.log", second_log = dir / "second.log";
  const pid_t first = start_game(
      {"--headless", "--level", "17", "--seconds", "100000", "--store", store, "--log", first_log}, dir / "state");
  ASSERT_GT(first, 0);
  // The first copy holds the store once it has saved its level.
  bool playing = false;
  for (int i = 0; i < 3000 && !playing; ++i) {
    std::ifstream in(first_log);
    for (std::string line; std::getline(in, line);) playing = playing || line == "level 17";
    if (!playing) ::usleep(10'000);
  }
  ASSERT_TRUE(playing) << "the first copy never started its level";

  EXPECT_EQ(
      run_game({"--headless", "--level", "6", "--seconds", "1", "--store", store, "--log", second_log}, dir / "state"),
      0);
  ::kill(first, SIGTERM);
  EXPECT_EQ(finish_game(first), 0);

  const std::vector<std::string> lines = store_lines_of(second_log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "store: the game is already running on " + store +
                          "; its saved progress was read, and this copy plays without saving");
  const std::array<int, 8> saved = on_disk(store);
  EXPECT_EQ(saved[0], 17);
  EXPECT_EQ(saved[1], 17);
  for (const std::string& r : gw::KeyValueStore::recovery_paths(store)) EXPECT_FALSE(fs::exists(r)) << r;
}
