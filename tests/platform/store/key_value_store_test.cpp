// The progress store: what survives a restart, what does not, and how a broken file or an
// unwritable location is survived without losing the player's progress.
#include "platform/store/key_value_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/log.hpp"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The directory must exist already, and a failed write is not
// reported.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A second, independent connection to a store file: what is really on disk.
class RawDb {
public:
  // SQLite creates a missing file here, which the damaged-file cases use to build databases of
  // their own. The timeout lets this connection wait up to two seconds for a lock instead of
  // failing at once.
  explicit RawDb(const fs::path& p) {
    EXPECT_EQ(sqlite3_open(p.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 2000);
  }
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same connection twice.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Runs one or several statements separated by semicolons. The message is allocated by SQLite and
  // must go back through sqlite3_free, which accepts null when there was no error.
  void exec(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }

  // Values are read as 64-bit numbers, so one that does not fit an int would show as it is. The
  // map sorts by key, so comparisons do not depend on the order of the rows.
  std::map<std::string, long long> rows() {
    std::map<std::string, long long> out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int64(s, 1);
    sqlite3_finalize(s);
    return out;
  }

private:
  sqlite3* db_ = nullptr;
};

// The store's own lines alone, so other logging does not disturb the counts that the tests make of
// them.
std::vector<std::string> store_lines(const gw::log::Capture& cap) {
  std::vector<std::string> out;
  for (const std::string& l : cap.lines())
    if (l.rfind("store: ", 0) == 0) out.push_back(l);
  return out;
}

int lines_starting(const gw::log::Capture& cap, const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match at the start of the line and nowhere else; each
  // match adds 1.
  for (const std::string& l : cap.lines()) n += l.rfind(prefix, 0) == 0;
  return n;
}

// The set-aside copies of `store` (main files only, not their -wal/-shm companions).
std::vector<fs::path> set_aside_files(const fs::path& store) {
  std::vector<fs::path> out;
  const std::string prefix = store.filename().string() + ".bad-";
  for (const auto& e : fs::directory_iterator(store.parent_path())) {
    const std::string name = e.path().filename().string();
    const bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
    if (name.rfind(prefix, 0) == 0 && !companion) out.push_back(e.path());
  }
  return out;
}

void remove_with_companions(const fs::path& p) {
  // Removing a file that does not exist is no error, so missing companions need no check.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix);
}

// What a crash leaves behind: `p` and its -wal copied while a store holds them open, so the
// last save is only in the -wal.
void copy_while_open(const gw::KeyValueStore& open_store, const fs::path& p) {
  // A failed ASSERT leaves this function but not the calling test.
  ASSERT_TRUE(open_store.persistent());
  ASSERT_TRUE(fs::exists(open_store.path() + "-wal"));
  fs::copy_file(open_store.path(), p, fs::copy_options::overwrite_existing);
  // The -shm file is not copied: it is an index that SQLite builds again from the -wal.
  fs::copy_file(open_store.path() + "-wal", p.string() + "-wal", fs::copy_options::overwrite_existing);
}

class KeyValueStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "gw-store-XXXXXX").string();
    // mkdtemp writes the name it chose over the XXXXXX in place, so it needs the string's own
    // writable buffer.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Recovery files that do not fit beside a store go to this test's own state folder.
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
  }
  void TearDown() override {
    // A test may have left a directory read-only.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    // Deleting what is in a directory needs write permission on that directory, hence the loop
    // before this.
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(KeyValueStoreTest, FreshStoreCreatesItsDirectoriesAndGivesDefaults) {
  const fs::path p = dir_ / "a" / "b" / "progress.sqlite3";
  gw::log::Capture cap;
  gw::KeyValueStore s(p.string());
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(fs::is_regular_file(p));
  EXPECT_EQ(s.path(), p.string());
  EXPECT_FALSE(s.has_key("level"));
  EXPECT_EQ(s.get_int("level", 1), 1);
  // Asking with a second default shows that the first one was handed back without being stored.
  EXPECT_EQ(s.get_int("level", -7), -7);
  EXPECT_TRUE(s.flush());
  EXPECT_TRUE(store_lines(cap).empty());
}

TEST_F(KeyValueStoreTest, FlushedValuesSurviveReopening) {
  // Keys that would break SQL pasted together from strings, and the int extremes.
  const std::vector<std::pair<std::string, int>> cases = {
      {"level", 3}, {"levelUnlock", INT_MAX},           {"score", INT_MIN},      {"zero", 0}, {"", -1}, {"it's", 11},
      {"a\"b", 12}, {"x'); DELETE FROM prefs; --", 13}, {"niveau-\xc3\xa9", 14},
  };
  const fs::path p = dir_ / "progress.sqlite3";
  {
    gw::KeyValueStore s(p.string());
    s.set_int("level", 99);  // overwritten before the flush: only the last value counts
    for (const auto& [k, v] : cases) s.set_int(k, v);
    ASSERT_TRUE(s.flush());
  }
  gw::KeyValueStore again(p.string());
  for (const auto& [k, v] : cases) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(again.has_key(k));
    // 42 is none of the saved values, so a key that was lost cannot pass by returning its default.
    EXPECT_EQ(again.get_int(k, 42), v);
  }
  // The exact count shows that the key holding a DELETE was stored as text and not run, and that
  // no key was saved twice.
  EXPECT_EQ(RawDb(p).rows().size(), cases.size());
}

// A save writes its changed keys some rows to a statement: every one of them lands, however
// many there are, whether the save is a transaction of one statement or of several (a key
// that never goes down is read first), and a later save of some of them leaves the others be.
TEST_F(KeyValueStoreTest, EverySavedKeyLandsHoweverManyChanged) {
  struct Case {
    int keys;
    bool one_never_lower;
  };
  // The counts lie on both sides of 8 and 16 and go well beyond, so a row lost or repeated between
  // two statements would show.
  for (const Case c : {Case{1, false}, Case{7, false}, Case{8, false}, Case{9, false}, Case{16, false}, Case{17, false},
                       Case{40, false}, Case{1, true}, Case{8, true}, Case{9, true}, Case{17, true}}) {
    SCOPED_TRACE(std::to_string(c.keys) + (c.one_never_lower ? " keys, one never lower" : " keys"));
    const fs::path p = dir_ / ("progress-" + std::to_string(c.keys) + (c.one_never_lower ? "-h" : "") + ".sqlite3");
    std::map<std::string, long long> expected;
    {
      gw::KeyValueStore s(p.string());
      // key0 just rises in this test, from 100 to 500, so the rule never holds a value back and
      // the same expected rows apply with it and without it.
      if (c.one_never_lower) s.keep_highest("key0", 1000);
      for (int i = 0; i < c.keys; ++i) {
        s.set_int("key" + std::to_string(i), 100 + i);
        expected["key" + std::to_string(i)] = 100 + i;
      }
      ASSERT_TRUE(s.flush());
      EXPECT_EQ(RawDb(p).rows(), expected);
      // Every third key changes, the others stay as saved.
      for (int i = 0; i < c.keys; i += 3) {
        // With 7 keys, keys 0, 3 and 6 become 500, 503 and 506, while key1 must still read 101.
        s.set_int("key" + std::to_string(i), 500 + i);
        expected["key" + std::to_string(i)] = 500 + i;
      }
      ASSERT_TRUE(s.flush());
      EXPECT_EQ(RawDb(p).rows(), expected);
    }
    gw::KeyValueStore again(p.string());
    for (const auto& [key, value] : expected) EXPECT_EQ(again.get_int(key, -1), value) << key;
  }
}

TEST_F(KeyValueStoreTest, SaveStillInTheJournalAfterACrashIsRead) {
  const fs::path p = dir_ / "progress.sqlite3";
  gw::KeyValueStore running((dir_ / "running.sqlite3").string());
  running.set_int("level", 7);
  ASSERT_TRUE(running.flush());
  // Must happen while `running` is open, since a clean close moves the save into the main file and
  // the -wal would no longer be the one place that holds it.
  copy_while_open(running, p);

  gw::log::Capture cap;
  gw::KeyValueStore after_crash(p.string());
  EXPECT_EQ(after_crash.get_int("level", 1), 7);
  EXPECT_TRUE(store_lines(cap).empty());
}

TEST_F(KeyValueStoreTest, ChangesNotFlushedAreLostWhenTheStoreCloses) {
  // Intended: progress is saved at the game's save points, not whenever the process exits.
  const fs::path p = dir_ / "progress.sqlite3";
  {
    gw::KeyValueStore s(p.string());
    s.set_int("level", 1);
    ASSERT_TRUE(s.flush());
    s.set_int("level", 2);
    s.set_int("score", 50);
    // Within the open store the latest values are read back at once, saved or not.
    EXPECT_EQ(s.get_int("level", 0), 2);
    EXPECT_EQ(s.get_int("score", 0), 50);
  }
  gw::KeyValueStore again(p.string());
  EXPECT_EQ(again.get_int("level", 0), 1);
  EXPECT_FALSE(again.has_key("score"));
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesMemoryAtOnceAndTheFileAtFlush) {
  const fs::path p = dir_ / "progress.sqlite3";
  gw::KeyValueStore s(p.string());
  s.set_int("level", 5);
  s.set_int("score", 7);
  ASSERT_TRUE(s.flush());

  s.delete_all();
  EXPECT_FALSE(s.has_key("level"));
  EXPECT_EQ(s.get_int("score", -1), -1);
  s.set_int("level", 1);  // a key set after the wipe must outlive it
  // Read through the second connection: until the flush the file still holds both old rows.
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 5}, {"score", 7}}));

  ASSERT_TRUE(s.flush());
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 1}}));

  // This time no key is set after the wipe, so the wipe by itself must count as something to save.
  s.delete_all();
  ASSERT_TRUE(s.flush());
  EXPECT_TRUE(RawDb(p).rows().empty());
}

TEST_F(KeyValueStoreTest, FlushWithNothingChangedDoesNotTouchTheFile) {
  const fs::path p = dir_ / "progress.sqlite3";
  gw::KeyValueStore s(p.string());
  s.set_int("level", 4);
  ASSERT_TRUE(s.flush());

  // With another writer holding the lock, any real write attempt would fail.
  RawDb other(p);
  // Takes the write lock at once, not at the first write, so the store meets it whenever it really
  // tries to save.
  other.exec("BEGIN IMMEDIATE");
  EXPECT_TRUE(s.flush());
  s.set_int("level", 4);  // same value: nothing to save
  EXPECT_TRUE(s.flush());
  s.set_int("level", 5);
  // The counter-check: a real change does fail here, so the two flushes that succeeded before it
  // cannot have written anything.
  EXPECT_FALSE(s.flush());
  other.exec("ROLLBACK");
}

TEST_F(KeyValueStoreTest, UnreadableFilesAreSetAsideIntactAndWhatStillReadsIsKept) {
  // A real store big enough to span many pages, so cutting it leaves a broken b-tree.
  const auto real_store = [](const fs::path& p) {
    {
      gw::KeyValueStore s(p.string());
      for (int i = 0; i < 400; ++i) s.set_int("level-record-" + std::to_string(i) + "-padding-padding", i);
      s.set_int("level", 9);
      ASSERT_TRUE(s.flush());
    }
    // Closed cleanly: everything is in the main file (its -wal, kept for the next run to write
    // over, holds nothing that is read), so the cases below damage the only copy.
    const fs::path alone = p.parent_path() / "main-file-alone";
    // The main file is copied to a folder without a -wal and counted there: 400 records and
    // "level" make 401 rows. This proves that the damage done by the cases hits the data itself.
    fs::create_directories(alone);
    fs::copy_file(p, alone / "copy.sqlite3");
    ASSERT_EQ(RawDb(alone / "copy.sqlite3").rows().size(), 401u);
    fs::remove_all(alone);
  };
  // The connection is closed on return, so the store does not find the file in use.
  const auto database = [](const fs::path& p, const std::string& sql) {
    RawDb db(p);
    db.exec(sql);
  };
  // What must come back: "level" (none: the default), and whether records of the real store
  // do (those that do, each with its own value).
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::optional<int> level;
    bool records = false;
  };
  // The cases run from files that are no database at all, over cut ones and tables of the wrong
  // shape, to one whose rows read well but whose pages do not add up. Each must lead to a
  // set-aside copy, and they differ in what can be rescued from it.
  const std::vector<Case> cases = {
      {"garbage bytes", [](const fs::path& p) { write_bytes(p, std::string(3000, '\x5a') + "not a store"); },
       std::nullopt, false},
      {"garbage with a journal beside it",
       [](const fs::path& p) {
         write_bytes(p, "SQLite format 3 but then nonsense follows " + std::string(2000, '\x01'));
         write_bytes(p.string() + "-wal", std::string(500, '\x7f'));
       },
       std::nullopt, false},
      {"truncated store",
       [&](const fs::path& p) {
         real_store(p);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       std::nullopt, true},
      {"truncated store with its last save still in the journal",
       [&](const fs::path& p) {
         // The source has a folder of its own, so that the folder of `p` holds nothing but the two
         // copied files.
         const fs::path source = p.parent_path() / "source" / "progress.sqlite3";
         real_store(source);
         gw::KeyValueStore running(source.string());
         // The main file says 9 and the -wal says 10, so getting 10 back shows that the journal
         // was read along with the damaged file.
         running.set_int("level", 10);
         ASSERT_TRUE(running.flush());
         copy_while_open(running, p);
         fs::resize_file(p, fs::file_size(p) / 2);
       },
       10, true},
      {"no prefs table", [&](const fs::path& p) { database(p, "CREATE TABLE scores(level INTEGER, best INTEGER)"); },
       std::nullopt, false},
      {"prefs with an extra column",
       [&](const fs::path& p) {
         database(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT)");
       },
       std::nullopt, false},
      {"prefs with an extra column and rows",
       [&](const fs::path& p) {
         // The table has the wrong shape, yet its key and value columns are readable, so "level"
         // must come back as 5.
         database(p,
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT);"
                  "INSERT INTO prefs VALUES('level', 5, 'from a later version'), ('score', 40, NULL)");
       },
       5},
      {"prefs whose value may be empty",
       [&](const fs::path& p) { database(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)"); }, std::nullopt,
       false},
      {"prefs keyed by the value",
       [&](const fs::path& p) {
         database(p, "CREATE TABLE prefs(key TEXT NOT NULL, value INTEGER NOT NULL PRIMARY KEY)");
       },
       std::nullopt, false},
      {"prefs with other columns",
       [&](const fs::path& p) { database(p, "CREATE TABLE prefs(name TEXT, amount REAL)"); }, std::nullopt, false},
      {"fails quick_check",
       [&](const fs::path& p) {
         real_store(p);
         // Pages of a table the schema no longer mentions: every row still reads fine.
         database(p, "CREATE TABLE junk(x); INSERT INTO junk VALUES(randomblob(20000))");
         // Removing just the schema entry leaves the table's pages in the file with nothing
         // referring to them, which quick_check reports although "level" and the records are
         // untouched.
         database(p, "PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE name='junk'");
       },
       9, true},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir_ / c.name / "progress.sqlite3";
    fs::create_directories(p.parent_path());
    c.make(p);
    // Taken before the store opens the file, to compare with the set-aside copy byte for byte.
    const std::string bytes = read_bytes(p);
    const std::optional<std::string> wal_bytes =
        fs::exists(p.string() + "-wal") ? std::optional(read_bytes(p.string() + "-wal")) : std::nullopt;

    gw::log::Capture cap;
    {
      gw::KeyValueStore s(p.string());
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.has_key("level"), c.level.has_value());
      EXPECT_EQ(s.get_int("level", 1), c.level.value_or(1));
      int records = 0;
      for (int i = 0; i < 400; ++i) {
        const std::string key = "level-record-" + std::to_string(i) + "-padding-padding";
        // A record may be missing from a damaged file, but one that came back must have its own
        // value: number 17 has to read 17.
        if (!s.has_key(key)) continue;
        ++records;
        EXPECT_EQ(s.get_int(key, -1), i) << key;
      }
      if (c.records) {
        EXPECT_GE(records, 150) << "the half of the file that is left holds that many";
      } else {
        EXPECT_EQ(records, 0);
      }

      const std::vector<fs::path> aside = set_aside_files(p);
      // Has to stop the test on failure, because the first element is used right after it.
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(read_bytes(aside[0]), bytes);
      if (wal_bytes) {
        // The journal must move along under the copy's name, as it may hold saves that the main
        // file lacks.
        EXPECT_EQ(read_bytes(aside[0].string() + "-wal"), *wal_bytes);
      }

      const std::vector<std::string> lines = store_lines(cap);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(p.string() + " "), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];

      // The new file in the old one's place must take saves like any other.
      s.set_int("level", 2);
      EXPECT_TRUE(s.flush());
    }
    gw::KeyValueStore again(p.string());
    EXPECT_EQ(again.get_int("level", 1), 2);
    // Opening the rescued store again sets nothing aside and logs nothing more: `cap` is still
    // listening and its count stays at one.
    EXPECT_EQ(set_aside_files(p).size(), 1u);
    EXPECT_EQ(store_lines(cap).size(), 1u);
  }
}

TEST_F(KeyValueStoreTest, SettingAsideNeverOverwritesAnEarlierCopy) {
  const fs::path p = dir_ / "progress.sqlite3";
  write_bytes(p, std::string(1000, '#'));
  // Earlier copies under every name this second (and the next two) could produce.
  std::vector<fs::path> earlier;
  const std::time_t now = std::time(nullptr);
  // Three names are taken, for the current second and the two after it, in local time and the
  // format the store uses. The test still holds if the clock moves on before the store opens.
  for (std::time_t t = now; t <= now + 2; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    earlier.push_back(p.string() + ".bad-" + stamp);
    write_bytes(earlier.back(), "earlier copy " + std::to_string(t));
  }

  gw::KeyValueStore s(p.string());
  EXPECT_TRUE(s.persistent());
  const std::vector<fs::path> aside = set_aside_files(p);
  ASSERT_EQ(aside.size(), earlier.size() + 1);
  int holding_new_copy = 0;
  // Exactly one file may hold the new content, and the loop below checks that each earlier copy
  // still has its own text.
  for (const fs::path& a : aside) holding_new_copy += read_bytes(a) == std::string(1000, '#');
  EXPECT_EQ(holding_new_copy, 1);
  for (std::size_t i = 0; i < earlier.size(); ++i)
    EXPECT_EQ(read_bytes(earlier[i]), "earlier copy " + std::to_string(now + static_cast<std::time_t>(i)));
}

TEST_F(KeyValueStoreTest, RowsThatAreNotIntsFallBackToTheirDefaults) {
  // Opening and closing a store creates the file with its prefs table, into which the raw rows go.
  const fs::path p = dir_ / "progress.sqlite3";
  { gw::KeyValueStore s(p.string()); }
  // The first two lie one past each end of the int range. SQLite keeps the other two as text and
  // as a fraction, although the column is declared for integers.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"too big", "2147483648"},
      {"too small", "-2147483649"},
      {"text", "'three'"},
      {"fraction", "1.5"},
  };
  {
    RawDb db(p);
    db.exec("INSERT INTO prefs VALUES('level', 6)");
    for (const auto& [key, value] : bad) db.exec(std::string("INSERT INTO prefs VALUES('") + key + "', " + value + ")");
  }

  gw::log::Capture cap;
  gw::KeyValueStore s(p.string());
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.get_int("level", 1), 6);
  for (const auto& [key, value] : bad) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(s.has_key(key));
    EXPECT_EQ(s.get_int(key, -5), -5);
    int mentioning = 0;
    for (const std::string& l : store_lines(cap))
      mentioning += l.find(std::string("\"") + key + "\"") != std::string::npos;
    EXPECT_EQ(mentioning, 1);
  }
  EXPECT_EQ(store_lines(cap).size(), bad.size());
  EXPECT_TRUE(set_aside_files(p).empty());  // a readable store is never set aside for a bad row

  // A row that was ignored on reading can still be replaced by a good value.
  s.set_int("too big", 8);
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(RawDb(p).rows().at("too big"), 8);
}

// Ways a store location can refuse to be opened, and how to lift the refusal again.
struct Blocker {
  const char* name;
  fs::path (*store_in)(const fs::path& dir);  // where the store goes, blocked on return
  void (*unblock)(const fs::path& dir);
  bool (*still_writable)(const fs::path& dir);  // root ignores permissions
};

const Blocker kBlockers[] = {
    {"parent_is_a_file",
     [](const fs::path& d) {
       // A regular file stands where a directory is needed, so neither "game" nor the store in it
       // can be created.
       write_bytes(d / "saves", "a file where the directory should be");
       return d / "saves" / "game" / "progress.sqlite3";
     },
     [](const fs::path& d) { fs::remove(d / "saves"); }, [](const fs::path&) { return false; }},
    {"read_only_directory",
     [](const fs::path& d) {
       fs::create_directories(d / "saves");
       // Everyone may list and enter the directory, but no one may create a file in it.
       fs::permissions(d / "saves", fs::perms(0555));
       return d / "saves" / "progress.sqlite3";
     },
     [](const fs::path& d) { fs::permissions(d / "saves", fs::perms(0755)); },
     [](const fs::path& d) {
       // Tries a real write instead of reading the permission bits, since those do not bind root.
       // The probe is removed again in either case.
       const fs::path probe = d / "saves" / "probe";
       std::ofstream(probe) << "x";
       const bool wrote = fs::exists(probe);
       fs::remove(probe);
       return wrote;
     }},
};

void PrintTo(const Blocker& b, std::ostream* os) { *os << b.name; }

// Joins the fixture, with its temporary directory, to the parameter interface, so that TEST_P can
// use both.
class KeyValueStoreUnopenable : public KeyValueStoreTest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(KeyValueStoreUnopenable, RunsFromMemoryAndSavesEverythingOnceTheLocationWorks) {
  const Blocker& b = GetParam();
  const fs::path p = b.store_in(dir_);
  // Must come after `store_in`, which creates the directory that the probe writes to.
  if (b.still_writable(dir_)) GTEST_SKIP() << "permissions do not stop this user from writing";

  gw::log::Capture cap;
  gw::KeyValueStore s(p.string());
  EXPECT_FALSE(s.persistent());
  ASSERT_EQ(store_lines(cap).size(), 1u);
  EXPECT_NE(store_lines(cap)[0].find(p.string()), std::string::npos) << store_lines(cap)[0];

  s.set_int("level", 4);
  for (int i = 0; i < 3; ++i) {
    // The score differs each time, so each flush has something new to save and really fails; the
    // last value is 102.
    s.set_int("score", 100 + i);
    EXPECT_FALSE(s.flush());
  }
  EXPECT_EQ(s.get_int("level", 1), 4);
  EXPECT_EQ(s.get_int("score", 0), 102);
  EXPECT_EQ(store_lines(cap).size(), 1u);  // one line for the outage, not one per save point

  b.unblock(dir_);
  // The flush after this must write "level" and "score" from the failed ones too, not just this
  // new key. The second store at the end checks all three.
  s.set_int("levelUnlock", 5);
  EXPECT_TRUE(s.flush());
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(cap.count("store: saving progress to " + p.string() + " works again"), 1);
  // A normal save after the recovery must add no line: one for the outage and one for its end make
  // two.
  s.set_int("level", 6);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(store_lines(cap).size(), 2u);

  gw::KeyValueStore again(p.string());
  EXPECT_EQ(again.get_int("level", 1), 6);
  EXPECT_EQ(again.get_int("score", 0), 102);
  EXPECT_EQ(again.get_int("levelUnlock", 1), 5);
}

INSTANTIATE_TEST_SUITE_P(Locations, KeyValueStoreUnopenable, ::testing::ValuesIn(kBlockers),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeyValueStoreTest, FailedFlushKeepsEveryChangeForTheNextOne) {
  // Each fault is injected through a second connection while the store is open.
  struct Fault {
    // Also used as the folder name, so that each fault has a store of its own.
    const char* name;
    std::function<void(RawDb&)> inject, lift;
  };
  const std::vector<Fault> faults = {
      {"another writer holds the lock", [](RawDb& db) { db.exec("BEGIN IMMEDIATE"); },
       [](RawDb& db) { db.exec("ROLLBACK"); }},
      {"write fails halfway through",
       [](RawDb& db) {
         // Refuses the row for "score" alone, so the change to "level" may already be written when
         // the save fails. The whole save must then be undone, leaving level at 1.
         db.exec(
             "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'score' "
             "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
       },
       [](RawDb& db) { db.exec("DROP TRIGGER refuse"); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const fs::path p = dir_ / f.name / "progress.sqlite3";
    gw::KeyValueStore s(p.string());
    s.set_int("level", 1);
    ASSERT_TRUE(s.flush());

    gw::log::Capture cap;
    RawDb other(p);
    f.inject(other);
    s.set_int("level", 2);
    s.set_int("score", 30);
    EXPECT_FALSE(s.flush());
    // Changed between two failed flushes: it must join the changes that are waiting, and the
    // second failure must not log again.
    s.set_int("levelUnlock", 3);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.get_int("level", 0), 2);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(lines_starting(cap, "store: cannot save progress to " + p.string() + ": "), 1);
    EXPECT_EQ(store_lines(cap).size(), 1u);

    f.lift(other);
    // Read after the fault is lifted and before the store's next flush, so this is what the failed
    // saves left in the file.
    EXPECT_EQ(other.rows(), (std::map<std::string, long long>{{"level", 1}}));  // nothing half-saved

    EXPECT_TRUE(s.flush());
    EXPECT_EQ(cap.count("store: saving progress to " + p.string() + " works again"), 1);
    EXPECT_EQ(store_lines(cap).size(), 2u);
    EXPECT_EQ(other.rows(), (std::map<std::string, long long>{{"level", 2}, {"levelUnlock", 3}, {"score", 30}}));
  }
}

TEST_F(KeyValueStoreTest, FileDeletedWhileRunningIsWrittenAgainInFull) {
  const fs::path p = dir_ / "progress.sqlite3";
  gw::KeyValueStore s(p.string());
  s.set_int("level", 3);
  ASSERT_TRUE(s.flush());

  // The store still has the deleted files open, and on Linux writes to them would go on succeeding
  // without reaching any file that has a name.
  remove_with_companions(p);
  gw::log::Capture cap;
  s.set_int("score", 10);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(store_lines(cap).size(), 1u);

  // "level" had not changed since the last save, so writing just the changes would have lost it.
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 3}, {"score", 10}}));

  // Deleted again with nothing left to save: the game's exit writes it all the same.
  remove_with_companions(p);
  // An empty answer means that there is nothing to tell the player; a failed save gives a message
  // instead.
  EXPECT_EQ(s.save_before_exit(), "");
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 3}, {"score", 10}}));
}

// The -wal stays beside the store between runs; what it held is already in the main file and
// must never be laid over a file that took the store's place while the game was closed.
TEST_F(KeyValueStoreTest, TheWalKeptFromTheLastRunIsNeverReadIntoAFileThatReplacedTheStore) {
  struct Case {
    const char* name;
    bool put_back_older_copy;  // else: the main file deleted, its -wal and -shm left behind
    int level;                 // what the store holds afterwards
  };
  for (const Case& c : {Case{"the store deleted to start afresh", false, 1}, Case{"an older copy put back", true, 3}}) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir_ / c.name / "progress.sqlite3";
    // Holds level 3 and no score. It is copied after the first store has closed, so the main file
    // is complete without its -wal.
    const fs::path older = dir_ / c.name / "older-copy";
    {
      gw::KeyValueStore s(p.string());
      s.set_int("level", 3);
      ASSERT_TRUE(s.flush());
    }
    fs::copy_file(p, older);
    {
      gw::KeyValueStore s(p.string());
      s.set_int("level", 7);
      s.set_int("score", 500);
      ASSERT_TRUE(s.flush());
    }
    ASSERT_TRUE(fs::exists(p.string() + "-wal"));
    // Just the main file goes. The -wal left beside it knows level 7 and score 500, and neither
    // may turn up again.
    fs::remove(p);
    if (c.put_back_older_copy) fs::copy_file(older, p);

    gw::log::Capture cap;
    {
      gw::KeyValueStore s(p.string());
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.get_int("level", 1), c.level);
      EXPECT_FALSE(s.has_key("score"));
      // A save through the replaced file must work too and must not bring the old rows back, which
      // the last check of the loop shows.
      s.set_int("rateUs", 1);
      EXPECT_TRUE(s.flush());
    }
    // The streamed part runs just when the check has failed, so `front` is not called on an empty
    // list.
    EXPECT_TRUE(store_lines(cap).empty()) << store_lines(cap).front();
    EXPECT_TRUE(set_aside_files(p).empty());
    std::map<std::string, long long> expected{{"rateUs", 1}};
    if (c.put_back_older_copy) expected["level"] = 3;
    EXPECT_EQ(RawDb(p).rows(), expected);
  }
}

// A save writes over the -wal the last run left rather than growing a new one: a growing file
// costs the filesystem a journal commit on every sync.
TEST_F(KeyValueStoreTest, SavesWriteOverTheKeptWalRatherThanGrowingIt) {
  const fs::path p = dir_ / "progress.sqlite3";
  const auto wal_size = [&] { return fs::exists(p.string() + "-wal") ? fs::file_size(p.string() + "-wal") : 0u; };
  constexpr int kSaves = 250;  // more than the -wal holds before it is copied into the main file
  std::uintmax_t largest = 0;
  {
    gw::KeyValueStore s(p.string());
    for (int i = 0; i < kSaves; ++i) {
      s.set_int("level", i);
      ASSERT_TRUE(s.flush());
      largest = std::max(largest, wal_size());
    }
  }
  // Measured after the store has closed: closing must neither delete the -wal nor cut it down.
  EXPECT_EQ(wal_size(), largest) << "kept at its size when the store closed";
  EXPECT_LT(largest, 1024u * 1024u) << "copied into the main file long before it grows large";
  gw::KeyValueStore s(p.string());
  EXPECT_EQ(s.get_int("level", -1), kSaves - 1);
  for (int i = 0; i < kSaves; ++i) {
    // The second run starts at 250, one above the last saved 249, and goes up from there, so each
    // flush has a change to write.
    s.set_int("level", kSaves + i);
    ASSERT_TRUE(s.flush());
    // Must hold from the first save on, so the new run writes into the kept file from its start.
    ASSERT_EQ(wal_size(), largest) << "save " << i << " of the second run";
  }
}

TEST_F(KeyValueStoreTest, OneBitFlippedCostsAtMostTheKeyItHit) {
  // The game's eight keys in a store closed cleanly: the table's leaf is page 2.
  const std::map<std::string, int> progress = {{"level", 12},       {"levelUnlock", 14}, {"score", 300},
                                               {"rateUs", 5},       {"control", 1},      {"swordSelected", 2},
                                               {"sword1Unlock", 1}, {"sword2Unlock", 0}};
  const fs::path original = dir_ / "original.sqlite3";
  {
    gw::KeyValueStore s(original.string());
    for (const auto& [k, v] : progress) s.set_int(k, v);
    ASSERT_TRUE(s.flush());
  }
  const std::string bytes = read_bytes(original);
  constexpr std::size_t kPage = 4096;
  ASSERT_GE(bytes.size(), 3 * kPage);
  // From the page's header to its end: cell pointers, record headers, keys and values.
  const std::size_t leaf = kPage;
  // In SQLite's file format 0x0d as a page's first byte marks a leaf of a table. The offsets below
  // make sense for such a page alone, so the test stops here if the layout is different.
  ASSERT_EQ(bytes[leaf], '\x0d') << "page 2 is the table's leaf";
  // Bytes 5 and 6 of the page header give the start of the cell content, high byte first: 0x0f and
  // 0x80 would mean 3968. The casts keep bytes above 0x7f from turning negative.
  const std::size_t content = static_cast<std::size_t>(static_cast<unsigned char>(bytes[leaf + 5]) << 8 |
                                                       static_cast<unsigned char>(bytes[leaf + 6]));

  int set_aside = 0, flips = 0;
  std::vector<std::size_t> offsets;
  // The header takes 8 bytes and each cell pointer 2, so with eight keys this covers bytes 1 to
  // 23. Byte 0, the page type, is left out.
  for (std::size_t at = leaf + 1; at < leaf + 8 + 2 * progress.size(); ++at) offsets.push_back(at);
  // Each second byte from the start of the cells to the end of the page; the unused gap before
  // them is skipped.
  for (std::size_t at = leaf + content; at < leaf + kPage; at += 2) offsets.push_back(at);
  for (const std::size_t at : offsets) {
    // One bit for each chosen byte, picked by its offset: byte 5 of the leaf is file offset 4101,
    // so bit 5 is flipped.
    const int bit = static_cast<int>(at % 8);
    SCOPED_TRACE("byte " + std::to_string(at - leaf) + " of the leaf, bit " + std::to_string(bit));
    const fs::path p = dir_ / ("flip-" + std::to_string(at)) / "progress.sqlite3";
    fs::create_directories(p.parent_path());
    std::string flipped = bytes;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
    write_bytes(p, flipped);
    ++flips;

    gw::log::Capture cap;
    gw::KeyValueStore s(p.string());
    EXPECT_TRUE(s.persistent());
    set_aside += !set_aside_files(p).empty();
    int intact = 0;
    // None of the saved values is -1, so a key that was lost cannot count as intact.
    for (const auto& [k, v] : progress) intact += s.get_int(k, -1) == v;
    // A flip in the cell count's high byte or a pointer can cost one cell; anything else, the
    // one key or value it landed in.
    EXPECT_GE(intact, static_cast<int>(progress.size()) - 1);
  }
  // More than a quarter of the damaged files must have been noticed and set aside, so the test
  // does not pass on luck with the values alone.
  EXPECT_GT(set_aside, flips / 4) << "most flips in a key are caught by the checks";
}

TEST_F(KeyValueStoreTest, ASecondStoreOnAFileInUseReadsItAndNeverWrites) {
  const fs::path p = dir_ / "progress.sqlite3";
  gw::KeyValueStore first(p.string());
  first.set_int("levelUnlock", 17);
  ASSERT_TRUE(first.flush());  // in the -wal only while the first store is open

  gw::log::Capture cap;
  gw::KeyValueStore second(p.string());
  EXPECT_TRUE(second.read_only());
  EXPECT_FALSE(second.persistent());
  // The value is still in the first store's -wal, so the second one must read the journal as well
  // as the main file.
  EXPECT_EQ(second.get_int("levelUnlock", 1), 17);
  EXPECT_EQ(cap.count("store: the game is already running on " + p.string() +
                      "; its saved progress was read, and this copy plays without saving"),
            1);
  second.set_int("levelUnlock", 6);
  EXPECT_FALSE(second.flush());
  // The second copy has to say that its progress is not kept. It must leave no recovery file
  // either, or the next start would lay its 6 over the 17 that the first one saved.
  EXPECT_NE(second.save_before_exit(), "");
  for (const std::string& r : gw::KeyValueStore::recovery_paths(p.string())) EXPECT_FALSE(fs::exists(r)) << r;

  // The first store must go on saving undisturbed by the second.
  first.set_int("level", 3);
  EXPECT_TRUE(first.flush());
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 3}, {"levelUnlock", 17}}));
  EXPECT_EQ(store_lines(cap).size(), 1u);
}

TEST_F(KeyValueStoreTest, WhatCannotBeSavedAtExitComesBackAtTheNextStart) {
  const fs::path p = dir_ / "progress.sqlite3";
  const std::vector<std::string> recovery = gw::KeyValueStore::recovery_paths(p.string());
  // The first path lies beside the store. The second lies in the state folder, which SetUp has
  // pointed into the test's own directory.
  ASSERT_EQ(recovery.size(), 2u);
  EXPECT_EQ(recovery[0], p.string() + ".unsaved");
  EXPECT_EQ(recovery[1].rfind((dir_ / "state" / "groundworks" / "unsaved").string() + "/", 0), 0u) << recovery[1];
  {
    gw::KeyValueStore s(p.string());
    s.set_int("level", 4);
    s.set_int("score", 10);
    ASSERT_TRUE(s.flush());

    gw::log::Capture cap;
    RawDb other(p);  // another program holds the file through every retry
    other.exec("BEGIN IMMEDIATE");
    // Changes "level" alone; the score of 10 is already in the file. That is why the next start
    // reports one restored value and not two.
    s.set_int("level", 5);
    const std::string told = s.save_before_exit();
    EXPECT_NE(told.find(recovery[0]), std::string::npos) << told;
    EXPECT_TRUE(fs::is_regular_file(recovery[0]));
    EXPECT_EQ(lines_starting(cap, "store: could not save progress to " + p.string()), 1);
    EXPECT_EQ(s.save_before_exit(), told) << "nothing changed: the same answer, no second try";
    EXPECT_EQ(lines_starting(cap, "store: could not save progress to " + p.string()), 1);
    // The lock is lifted before the store goes out of scope, yet the file still says 4 afterwards:
    // closing the store does not save by itself.
    other.exec("ROLLBACK");
  }
  EXPECT_EQ(RawDb(p).rows().at("level"), 4);

  gw::log::Capture cap;
  gw::KeyValueStore again(p.string());
  EXPECT_EQ(again.get_int("level", 1), 5);
  EXPECT_EQ(again.get_int("score", 0), 10);
  EXPECT_EQ(cap.count("store: restored 1 values that a closing game could not save, from " + recovery[0]), 1);
  // The restored value must be in the database itself by now, because the recovery file is gone
  // and holds it no longer.
  EXPECT_EQ(RawDb(p).rows().at("level"), 5) << "saved at once";
  EXPECT_FALSE(fs::exists(recovery[0]));
}

TEST_F(KeyValueStoreTest, RecoveryFilesThatDoNotReadAreLeftAlone) {
  const fs::path p = dir_ / "progress.sqlite3";
  const std::string recovery = gw::KeyValueStore::recovery_paths(p.string())[0];
  // In turn: text that is no JSON, a value of the wrong type, a number too large for an int, and
  // JSON whose outermost value is not an object.
  for (const char* text :
       {"not json", R"({"values": {"level": "five"}})", R"({"values": {"level": 99999999999}})", "[]"}) {
    SCOPED_TRACE(text);
    write_bytes(recovery, text);
    gw::log::Capture cap;
    gw::KeyValueStore s(p.string());
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.has_key("level"));
    EXPECT_EQ(cap.count("store: " + recovery + " does not hold unsaved progress that can be read; left as it is"), 1);
    // The file is kept byte for byte, so whatever it holds is not lost.
    EXPECT_EQ(read_bytes(recovery), text);
  }
  // One that reads and says the progress was reset: the old keys go.
  {
    gw::KeyValueStore s(p.string());
    s.set_int("score", 3);
    ASSERT_TRUE(s.flush());
  }
  // The reset is applied before the values: the saved score goes, and "level" arrives as the one
  // row left.
  write_bytes(recovery, R"({"reset": true, "values": {"level": 2}})");
  gw::KeyValueStore s(p.string());
  EXPECT_FALSE(s.has_key("score"));
  EXPECT_EQ(s.get_int("level", 1), 2);
  EXPECT_EQ(RawDb(p).rows(), (std::map<std::string, long long>{{"level", 2}}));
}

TEST_F(KeyValueStoreTest, OnlyARegularFileIsOpenedAndANameIsNeverAnUri) {
  // Not files: each gives a store in memory at once, with a line saying why.
  const fs::path fifo = dir_ / "fifo.sqlite3";
  // Opening a FIFO for reading normally waits for a writer, so a store that just tried to open it
  // could hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(dir_ / "folder.sqlite3");
  struct Case {
    std::string path, why;
  };
  const std::vector<Case> not_files = {{fifo.string(), "it is a FIFO, not a file"},
                                       {"/dev/null", "it is a device, not a file"},
                                       {(dir_ / "folder.sqlite3").string(), "it is a directory, not a file"}};
  for (const Case& c : not_files) {
    SCOPED_TRACE(c.path);
    gw::log::Capture cap;
    gw::KeyValueStore s(c.path);
    EXPECT_FALSE(s.persistent());
    s.set_int("level", 2);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.get_int("level", 1), 2);
    // The failed flush before this must not add a second line.
    ASSERT_EQ(store_lines(cap).size(), 1u);
    EXPECT_NE(store_lines(cap)[0].find("cannot open " + c.path + ": " + c.why), std::string::npos)
        << store_lines(cap)[0];
  }
  // The FIFO must still be there as one, not replaced by a file.
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

  // Names SQLite would take for URIs, relative and absolute: files of that name.
  const fs::path cwd = fs::current_path();
  // Makes the relative names land in the test's directory. It applies to the whole process, so it
  // is set back at the end, before TearDown deletes that directory.
  fs::current_path(dir_);
  for (const std::string& name :
       std::vector<std::string>{"file:progress.sqlite3?mode=memory", "file:x?vfs=unix-none&mode=rwc",
                                (dir_ / "odd%20name#1?.sqlite3").string()}) {
    SCOPED_TRACE(name);
    {
      gw::KeyValueStore s(name);
      EXPECT_TRUE(s.persistent());
      s.set_int("level", 8);
      EXPECT_TRUE(s.flush());
    }
    // Read as a URI, the first name would give a database in memory and leave no file; here a file
    // with the whole odd name must exist.
    EXPECT_TRUE(fs::is_regular_file(fs::absolute(name)));
    gw::KeyValueStore again(name);
    EXPECT_EQ(again.get_int("level", 1), 8);
  }
  fs::current_path(cwd);
}

TEST_F(KeyValueStoreTest, GlobalStoreNeverOpenedRunsFromMemoryAndSaysSoOnce) {
  // The global store outlives a single test, so one left over from earlier is closed first.
  gw::KeyValueStore::close_global();
  gw::log::Capture cap;
  gw::KeyValueStore& g = gw::KeyValueStore::global();
  EXPECT_FALSE(g.persistent());
  g.set_int("level", 2);
  EXPECT_FALSE(g.flush());
  EXPECT_FALSE(gw::KeyValueStore::global().flush());
  // The value is kept between calls because `global` returns the same object each time, as the
  // next line checks.
  EXPECT_EQ(gw::KeyValueStore::global().get_int("level", 1), 2);
  EXPECT_EQ(&gw::KeyValueStore::global(), &g);
  EXPECT_EQ(store_lines(cap).size(), 1u);
  gw::KeyValueStore::close_global();
}

TEST_F(KeyValueStoreTest, ReplacingOrClosingTheGlobalStoreSavesItFirst) {
  const fs::path first = dir_ / "first.sqlite3";
  const fs::path second = dir_ / "second.sqlite3";
  gw::KeyValueStore::open_global(first.string());
  // Not flushed on purpose: opening the second store has to save it.
  gw::KeyValueStore::global().set_int("level", 4);

  gw::KeyValueStore::open_global(second.string());
  EXPECT_EQ(gw::KeyValueStore::global().path(), second.string());
  // The new global store starts from its own file, and nothing carries over from the one it
  // replaced.
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("level"));
  EXPECT_EQ(RawDb(first).rows(), (std::map<std::string, long long>{{"level", 4}}));

  gw::KeyValueStore::global().set_int("score", 9);
  gw::KeyValueStore::close_global();
  EXPECT_EQ(RawDb(second).rows(), (std::map<std::string, long long>{{"score", 9}}));
}

TEST(KeyValueStorePath, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  // An unset, an empty and a relative XDG_DATA_HOME all fall back to the folder under HOME; just
  // an absolute path is used.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/groundworks/gw.app/progress.sqlite3"},
      {nullptr, "/home/player/.local/share/groundworks/gw.app/progress.sqlite3"},
      {"", "/home/player/.local/share/groundworks/gw.app/progress.sqlite3"},
      {"relative/dir", "/home/player/.local/share/groundworks/gw.app/progress.sqlite3"},
  };
  const auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // the setenv calls below.
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> old_xdg = saved("XDG_DATA_HOME"), old_home = saved("HOME");

  ::setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(gw::default_store_path("gw.app"), c.expected);
  }

  // Puts both variables back for the tests that follow in this process. One that was unset before
  // is unset again, not left empty.
  for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", old_xdg}, std::pair{"HOME", old_home}}) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
}

}  // namespace
