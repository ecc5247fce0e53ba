// A player's progress survives the game being killed at any moment: a child process writes
// progress through Preferences in a loop, as fast as it can, and is killed with SIGKILL after
// a random time, a few hundred times in a row on the same store. After every kill the store
// opens without setting anything aside, holds all eight keys, and each value is the one
// before or the one after the write that was going on.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "game_flow/preferences.hpp"
#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"
#include "robustness/robustness_support.hpp"

namespace {

constexpr int kKills = 300;
constexpr int kMaxDelayUs = 20'000;  // a child lives 0..20 ms: from before it opened the store to dozens of saves

constexpr std::array<const char*, 8> kKeys = {"level",   "levelUnlock",   "score",        "rateUs",
                                              "control", "swordSelected", "sword1Unlock", "sword2Unlock"};
using Setter = void (Preferences::*)(int);
const std::array<Setter, 8> kSetters = {
    static_cast<Setter>(&Preferences::Level),        static_cast<Setter>(&Preferences::LevelUnlock),
    static_cast<Setter>(&Preferences::Score),        static_cast<Setter>(&Preferences::RateUs),
    static_cast<Setter>(&Preferences::Control),      static_cast<Setter>(&Preferences::SwordSelected),
    static_cast<Setter>(&Preferences::Sword1Unlock), static_cast<Setter>(&Preferences::Sword2Unlock)};

using Values = std::array<int, 8>;

// Write number n sets key n % 8 to n: every value is unique, so a value read back names the
// write that made it.
void apply(Values& v, long n) { v[static_cast<std::size_t>(n % 8)] = static_cast<int>(n); }

// The child: opens the store as the game does and writes progress until it is killed,
// reporting on `report` the number of each write once its setter has returned.
[[noreturn]] void write_progress(const std::string& path, long done, int report) {
  gw::log::set_stderr(false);
  gw::KeyValueStore::open_global(path);
  Preferences::Forget();
  Preferences& p = Preferences::Instance();
  for (long n = done + 1;; ++n) {
    (p.*kSetters[static_cast<std::size_t>(n % 8)])(static_cast<int>(n));
    if (::write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
  }
}

}  // namespace

TEST(StoreCrash, ProgressSurvivesSigkillAtRandomMoments) {
  gw::test::TempDir dir;
  const std::string path = dir / "progress.sqlite3";
  Values model{};
  {
    // The game's first save: every key at its default.
    gw::KeyValueStore::open_global(path);
    Preferences::Forget();
    Preferences::Instance().Save();
    const Preferences& p = Preferences::Instance();
    model = {p.Level(),   p.LevelUnlock(),   p.Score(),        p.RateUs(),
             p.Control(), p.SwordSelected(), p.Sword1Unlock(), p.Sword2Unlock()};
    Preferences::Forget();
    gw::KeyValueStore::close_global();
  }

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, kMaxDelayUs);
  long done = 0;              // writes known to be on disk
  int landed_unreported = 0;  // kills after a save was on disk but before the child said so
  int before_any_write = 0;   // kills before the child's first save of its run
  int consistent = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      write_progress(path, done, fds[1]);
    }
    ::close(fds[1]);
    // Every other kill comes only once the child has saved at least once, so that kills land in
    // the middle of saves however slow the machine is today; the others may come at any moment
    // of its start, opening the store included.
    long reported = done, n = 0;
    if (kill % 2 == 1 && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped on its own: " << status;

    while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
    ::close(fds[0]);
    if (reported == done) ++before_any_write;
    for (long w = done + 1; w <= reported; ++w) apply(model, w);
    done = reported;

    gw::log::Capture log;
    gw::KeyValueStore store(path);
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(log.lines().empty()) << "the store opened without complaint: " << log.lines().front();
    Values found{};
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      ASSERT_TRUE(store.has_key(kKeys[k])) << kKeys[k];
      found[k] = store.get_int(kKeys[k], -1);
    }
    Values after = model;
    apply(after, done + 1);
    if (found == after) {
      ++landed_unreported;
      model = after;
      ++done;
    }
    ASSERT_EQ(found, model) << "each value is the one before or the one after write " << done + 1;
    ++consistent;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << "nothing was set aside: " << e.path();
  EXPECT_GE(done, kKills / 2) << "the children saved progress between the kills";
  std::printf(
      "store crash test: %d kills, %d consistent, %ld saves in all, %d kills after a save landed unreported, "
      "%d before a child's first save (seed %u)\n",
      kKills, consistent, done, landed_unreported, before_any_write, seed);
}
