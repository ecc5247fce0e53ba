// Saved progress: defaults, every write saving all eight keys, surviving a restart, reset.
#include <sqlite3.h>

#include <climits>
#include <string>

#include "game_test_support.hpp"

using Progress = gw::test::GameFixture;

namespace {
// Closes and reopens the store, as a new run of the game would.
void restart(const std::string& path) {
  // Preferences keeps its values in memory, so it has to be dropped as well; otherwise the next
  // Instance() would not read the reopened store.
  Preferences::Forget();
  gw::KeyValueStore::close_global();
  gw::KeyValueStore::open_global(path);
}
const char* const kKeys[] = {"level",   "levelUnlock",   "score",        "rateUs",
                             "control", "swordSelected", "sword1Unlock", "sword2Unlock"};
}  // namespace

// With nothing stored, levels and settings start at 1, while the score and the sword unlocks start
// at 0. The consent is not a Preferences value, so it is read from the store, where 0 is the
// fallback for an absent key.
TEST_F(Progress, FreshInstallReadsTheDefaults) {
  Preferences& p = Preferences::Instance();
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.LevelUnlock(), 1);
  EXPECT_EQ(p.Score(), 0);
  EXPECT_EQ(p.RateUs(), 1);
  EXPECT_EQ(p.Control(), 1);
  EXPECT_EQ(p.SwordSelected(), 1);
  EXPECT_EQ(p.Sword1Unlock(), 0);
  EXPECT_EQ(p.Sword2Unlock(), 0);
  EXPECT_EQ(gw::KeyValueStore::global().get_int("PolicyAgreed", 0), 0);
  EXPECT_EQ(&p, &Preferences::Instance());
}

TEST_F(Progress, AWriteSavesAllEightKeysAndSurvivesARestart) {
  // A value a player kept under a key no part of the game changes must be carried along.
  gw::KeyValueStore::global().set_int("score", 77);
  gw::KeyValueStore::global().set_int("swordSelected", 3);
  gw::KeyValueStore::global().flush();
  // Makes Preferences load the 77 and the 3 from the file, so the save below has to carry them
  // along.
  restart(store_path_);

  Preferences::Instance().Level(3);
  // The global store is closed first, so the second one, opened on the same path, shows what
  // reached the file.
  gw::KeyValueStore::close_global();
  gw::KeyValueStore raw(store_path_);
  for (const char* k : kKeys) EXPECT_TRUE(raw.has_key(k)) << k;
  EXPECT_EQ(raw.get_int("level", 0), 3);
  EXPECT_EQ(raw.get_int("score", 0), 77);
  EXPECT_EQ(raw.get_int("swordSelected", 0), 3);
  // The fallback here is 0, so a 1 proves that the default itself was written.
  EXPECT_EQ(raw.get_int("rateUs", 0), 1);

  gw::KeyValueStore::open_global(store_path_);
  Preferences::Forget();
  EXPECT_EQ(Preferences::Instance().Level(), 3);
  EXPECT_EQ(Preferences::Instance().Score(), 77);
  // Eight keys were saved, but the trace hears just of the one that was set.
  ASSERT_EQ(trace.of("progress").size(), 1u);
  EXPECT_EQ(trace.of("progress")[0]["key"], "level");
  EXPECT_EQ(trace.of("progress")[0]["value"], 3);
}

// The consent is written straight to the store, outside Preferences, and Reset must clear it too.
// The restart shows that the keys are gone from the file and not merely from memory.
TEST_F(Progress, ResetForgetsEverythingAndTheConsent) {
  gw::KeyValueStore::global().set_int("PolicyAgreed", 1);
  store_progress(5, 9);
  Preferences::Instance().Reset();
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1);
  restart(store_path_);
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("PolicyAgreed"));
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("level"));
  EXPECT_EQ(Preferences::Instance().LevelUnlock(), 1);
}

TEST_F(Progress, StoredLevelsOutsideTheTitleAreBroughtIntoItWithALogLine) {
  struct Case {
    int stored, kept;
  };
  // Values below 1 become 1 and values above 20 become 20, the extremes of int included; 7 and the
  // limit 20 stay as they are.
  const Case cases[] = {{0, 1}, {21, 20}, {INT_MAX, 20}, {INT_MIN, 1}, {-3, 1}, {7, 7}, {20, 20}};
  // Set before Preferences loads, because the stored values are brought into range, and the line
  // logged, on loading.
  Preferences::SetLevelCount(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    for (const char* key : {"level", "levelUnlock"}) {
      SCOPED_TRACE(key);
      // Leaves the tested key as the only one stored, so a log line can come from no other value.
      gw::KeyValueStore::global().delete_all();
      gw::KeyValueStore::global().set_int(key, c.stored);
      ASSERT_TRUE(gw::KeyValueStore::global().flush());
      restart(store_path_);
      log.clear();
      const Preferences& p = Preferences::Instance();
      EXPECT_EQ(std::string(key) == "level" ? p.Level() : p.LevelUnlock(), c.kept);
      const std::string line = std::string("progress: the stored \"") + key + "\" " + std::to_string(c.stored) +
                               " is outside levels 1-20; using " + std::to_string(c.kept);
      EXPECT_EQ(log.count(line), c.stored == c.kept ? 0 : 1);
    }
  }
  // The count is static and outlives the test, so it is set back to 0 for the ones that follow.
  Preferences::SetLevelCount(0);
}

// Two rules meet here: a save keeps the higher unlocked level of memory and file, but never one
// above the title's level count.
TEST_F(Progress, ASaveNeverLowersTheUnlockedLevelInTheFileButAResetDoes) {
  Preferences::SetLevelCount(20);
  store_progress(6, 6);
  // An older copy of the game, or any other program, raised it in the file meanwhile.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store_path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "UPDATE prefs SET value = 17 WHERE key = 'levelUnlock'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Reads through the second connection, so it sees what is in the file and not what Preferences
  // remembers; -1 means the key has no row.
  const auto in_file = [&] {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = 'levelUnlock'", -1, &s, nullptr);
    const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
  };

  Preferences& p = Preferences::Instance();
  // Setting the level saves the unlocked level too. Memory still holds 6 and the file 17, so 17
  // stays in the file and is taken into memory.
  p.Level(2);
  EXPECT_EQ(in_file(), 17);
  EXPECT_EQ(p.LevelUnlock(), 17);
  EXPECT_EQ(log.count("store: \"levelUnlock\" in " + store_path_ + " is 17, above this run's 6; keeping 17"), 1);
  p.LevelUnlock(3);  // nothing in the game lowers it, but no write may
  EXPECT_EQ(in_file(), 17);

  // Values above the title's levels are no level: the save brings them down.
  ASSERT_EQ(sqlite3_exec(other, "UPDATE prefs SET value = 99 WHERE key = 'levelUnlock'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Any write will do, as each saves the unlocked level along with its own key. The 99 is cut to
  // 20, which is still above the 17 in memory.
  p.Score(1);
  EXPECT_EQ(in_file(), 20);

  p.Reset();
  EXPECT_EQ(in_file(), -1);
  // This save writes the key again, at 1: after a reset neither memory nor file brings the old 20
  // back.
  p.Level(1);
  EXPECT_EQ(in_file(), 1);
  sqlite3_close(other);
  Preferences::SetLevelCount(0);
}
