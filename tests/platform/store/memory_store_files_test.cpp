// The progress store on its files in memory does what it does on disk: the same saves, the
// same -wal kept and read after a crash, the same one writer, the same broken files set aside
// with what still reads of them. Each case runs on both, in a folder of its own, so a
// difference between the two file systems shows as a case that passes on one only.
#include "platform/store/memory_store_files.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;

namespace {

// One file system as the tests see it: where the store goes and what its files hold.
class Files {
public:
  virtual ~Files() = default;
  virtual gw::StoreFiles& store_files() = 0;
  virtual std::string bytes(const std::string& path) = 0;
  virtual void put(const std::string& path, const std::string& bytes) = 0;
  virtual std::vector<std::string> names() = 0;  // every file, by full path
  bool exists(const std::string& path) {
    const auto all = names();
    return std::find(all.begin(), all.end(), path) != all.end();
  }
};

class DiskFiles : public Files {
public:
  explicit DiskFiles(const gw::test::TempDir& dir) : dir_(dir.path()) {}
  gw::StoreFiles& store_files() override { return gw::StoreFiles::disk(); }
  std::string bytes(const std::string& path) override { return gw::test::read_text(path); }
  void put(const std::string& path, const std::string& bytes) override {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::vector<std::string> names() override {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.is_regular_file()) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  fs::path dir_;
};

class InMemory : public Files {
public:
  gw::StoreFiles& store_files() override { return files_; }
  std::string bytes(const std::string& path) override { return files_.read(path, std::string::npos); }
  void put(const std::string& path, const std::string& bytes) override { files_.put(path, bytes); }
  std::vector<std::string> names() override { return files_.names(); }

private:
  gw::MemoryStoreFiles files_;
};

struct Place {
  const char* name;
  bool in_memory;
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class StoreOnFiles : public ::testing::TestWithParam<Place> {
protected:
  void SetUp() override {
    // Recovery files that do not fit beside a store go to this test's own state folder.
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    if (GetParam().in_memory) files_ = std::make_unique<InMemory>();
    else files_ = std::make_unique<DiskFiles>(dir_);
  }
  std::string at(const std::string& name) const { return dir_ / name; }
  gw::StoreFiles& store_files() { return files_->store_files(); }

  gw::test::TempDir dir_{"gw-store-files"};
  std::unique_ptr<Files> files_;
};

// The bytes of an SQLite file made by SQLite itself (on disk, in a folder of its own), closed
// cleanly: no -wal.
std::string sqlite_file(const std::vector<const char*>& statements) {
  gw::test::TempDir dir("gw-store-files-make");
  const std::string path = dir / "made.sqlite3";
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (const char* sql : statements) EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  return gw::test::read_text(path);
}

TEST_P(StoreOnFiles, SavesSurviveReopeningAndTheWalStaysBesideTheStore) {
  const std::string p = at("progress.sqlite3");
  {
    gw::KeyValueStore s(p, store_files());
    ASSERT_TRUE(s.persistent());
    s.set_int("level", 4);
    s.set_int("levelUnlock", 9);
    ASSERT_TRUE(s.flush());
    s.set_int("level", 5);
    ASSERT_TRUE(s.flush());
  }
  EXPECT_TRUE(files_->exists(p));
  EXPECT_TRUE(files_->exists(p + "-wal")) << "kept, to be written over by the next run";
  gw::log::Capture cap;
  gw::KeyValueStore again(p, store_files());
  EXPECT_TRUE(again.persistent());
  EXPECT_FALSE(again.read_only());
  EXPECT_EQ(again.get_int("level", -1), 5);
  EXPECT_EQ(again.get_int("levelUnlock", -1), 9);
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
}

// What a crash leaves: the file and its -wal as they were while a store had them open, the
// last save only in the -wal; SQLite has to rebuild its shared memory from it.
TEST_P(StoreOnFiles, ASaveStillInTheWalAfterACrashIsRead) {
  const std::string running = at("running.sqlite3"), p = at("progress.sqlite3");
  gw::KeyValueStore s(running, store_files());
  s.set_int("level", 3);
  ASSERT_TRUE(s.flush());
  s.set_int("level", 7);
  ASSERT_TRUE(s.flush());
  files_->put(p, files_->bytes(running));
  files_->put(p + "-wal", files_->bytes(running + "-wal"));

  gw::log::Capture cap;
  gw::KeyValueStore after_crash(p, store_files());
  EXPECT_TRUE(after_crash.persistent());
  EXPECT_EQ(after_crash.get_int("level", 1), 7);
  EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
}

// Two connections on one file at once: the second reads what the first committed (through
// the WAL's shared memory) and is refused the writer's lock.
TEST_P(StoreOnFiles, ASecondStoreOnAFileInUseReadsItAndNeverWrites) {
  const std::string p = at("progress.sqlite3");
  {
    gw::KeyValueStore first(p, store_files());
    first.set_int("levelUnlock", 17);
    ASSERT_TRUE(first.flush());
    {
      gw::KeyValueStore second(p, store_files());
      EXPECT_TRUE(second.read_only());
      EXPECT_EQ(second.get_int("levelUnlock", 1), 17);
      second.set_int("levelUnlock", 6);
      EXPECT_FALSE(second.flush());
    }
    first.set_int("level", 3);
    EXPECT_TRUE(first.flush()) << "the second store's close left the first one's locks alone";
  }
  gw::KeyValueStore after(p, store_files());
  EXPECT_FALSE(after.read_only()) << "the writer's lock went with the store that held it";
  EXPECT_EQ(after.get_int("levelUnlock", -1), 17);
  EXPECT_EQ(after.get_int("level", -1), 3);
}

TEST_P(StoreOnFiles, ABrokenFileIsSetAsideAndWhatStillReadsIsKept) {
  struct Case {
    const char* name;
    std::vector<const char*> sql;
    const char* damage;  // replaced in the file's bytes by as many 'X's, when not null
  };
  const std::vector<Case> cases = {
      {"an extra column",
       {"CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, extra)",
        "INSERT INTO prefs VALUES('level', 12, 0), ('score', 300, 0)"},
       nullptr},
      // SQLite cannot read its schema: the rows come straight from the table's pages.
      {"a broken schema",
       {"CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)",
        "INSERT INTO prefs VALUES('level', 12), ('score', 300)"},
       "CREATE TABLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir_ / (std::string(c.name) + "/progress.sqlite3");
    std::string bytes = sqlite_file(c.sql);
    if (c.damage) {
      const std::size_t at = bytes.find(c.damage);
      ASSERT_NE(at, std::string::npos);
      bytes.replace(at, std::string(c.damage).size(), std::string(std::string(c.damage).size(), 'X'));
    }
    files_->put(p, bytes);
    {
      gw::log::Capture cap;
      gw::KeyValueStore s(p, store_files());
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.get_int("level", -1), 12);
      EXPECT_EQ(s.get_int("score", -1), 300);
      int set_aside_lines = 0;
      for (const std::string& l : cap.lines())
        set_aside_lines += l.find("moved it to " + p + ".bad-") != std::string::npos;
      EXPECT_EQ(set_aside_lines, 1);
      EXPECT_TRUE(s.flush());  // the game's next save point
    }
    int copies = 0;
    for (const std::string& name : files_->names())
      if (name.rfind(p + ".bad-", 0) == 0 && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        ++copies;
        EXPECT_EQ(files_->bytes(name), bytes) << "the broken file is kept as it was";
      }
    EXPECT_EQ(copies, 1);
    gw::log::Capture cap;
    gw::KeyValueStore again(p, store_files());
    EXPECT_EQ(again.get_int("level", -1), 12) << "the fresh file holds what was kept";
    EXPECT_EQ(again.get_int("score", -1), 300);
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front();
  }
}

TEST_P(StoreOnFiles, AFileRemovedWhileRunningIsWrittenAgainInFull) {
  const std::string p = at("progress.sqlite3");
  {
    gw::KeyValueStore s(p, store_files());
    s.set_int("level", 3);
    ASSERT_TRUE(s.flush());
    for (const char* suffix : {"", "-wal", "-shm"}) store_files().remove(p + suffix);
    ASSERT_FALSE(files_->exists(p));
    gw::log::Capture cap;
    s.set_int("score", 10);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(files_->exists(p));
    EXPECT_EQ(cap.count("store: " + p + " was removed or replaced while the game was running; saving a fresh copy"), 1);
  }
  gw::KeyValueStore again(p, store_files());
  EXPECT_EQ(again.get_int("level", -1), 3);
  EXPECT_EQ(again.get_int("score", -1), 10);
}

INSTANTIATE_TEST_SUITE_P(Places, StoreOnFiles, ::testing::Values(Place{"Disk", false}, Place{"Memory", true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// In memory, nothing reaches the disk: not the store, its -wal, a set-aside copy nor the
// recovery file of a save that failed at exit.
TEST(MemoryStoreFiles, NothingReachesTheDisk) {
  gw::test::TempDir dir("gw-memory-files");
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  gw::MemoryStoreFiles files;
  const std::string p = dir / "progress.sqlite3";
  files.put(p, "not a store");
  {
    gw::log::Capture cap;
    gw::KeyValueStore s(p, files);
    s.set_int("level", 2);
    ASSERT_TRUE(s.flush());
    files.remove(p);  // a save that finds the file gone writes it again
    s.set_int("level", 3);
    EXPECT_EQ(s.save_before_exit(), "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_GE(files.names().size(), 3u) << "the store, its -wal and the set-aside copy";
  gw::KeyValueStore again(p, files);
  EXPECT_EQ(again.get_int("level", -1), 3);
}

// Names are absolute, as SQLite is given them: a relative path, and one that reads like an
// SQLite URI, are each one file of that name.
TEST(MemoryStoreFiles, ARelativePathOrAnUriLikeNameIsOneFileOfThatName) {
  const std::string cwd = fs::current_path().string();
  for (const char* name : {"progress.sqlite3", "file:progress.sqlite3?mode=memory"}) {
    SCOPED_TRACE(name);
    gw::MemoryStoreFiles files;
    {
      gw::KeyValueStore s(name, files);
      s.set_int("level", 8);
      ASSERT_TRUE(s.flush());
    }
    const std::string full = cwd + "/" + name;
    EXPECT_EQ(files.names(), (std::vector<std::string>{full, full + "-wal"}));
    EXPECT_FALSE(fs::exists(name));
    gw::KeyValueStore again(full, files);
    EXPECT_EQ(again.get_int("level", -1), 8);
  }
}

// Each object is a file system of its own: one path in two of them is two files.
TEST(MemoryStoreFiles, TwoOfThemShareNothing) {
  gw::MemoryStoreFiles a, b;
  const std::string p = "/nowhere/progress.sqlite3";
  gw::KeyValueStore in_a(p, a), in_b(p, b);
  EXPECT_FALSE(in_b.read_only()) << "b has no writer on its file";
  in_a.set_int("level", 1);
  in_b.set_int("level", 2);
  ASSERT_TRUE(in_a.flush());
  ASSERT_TRUE(in_b.flush());
  EXPECT_EQ(gw::KeyValueStore(p, a).get_int("level", -1), 1);
  EXPECT_EQ(gw::KeyValueStore(p, b).get_int("level", -1), 2);
}

}  // namespace
