// A player's progress survives the power going off at any moment, the way SQLite tests itself:
// every file the store writes goes through a VFS that keeps the writes since the file's last
// sync apart, and at a simulated power cut (after a random number of writes, syncs and
// truncations, mid-save or mid-open) keeps, drops or tears each of them. After every cut the
// store opens without setting anything aside, the file passes integrity_check, and it holds
// every save that flush() reported as done (or the save that was under way at the cut).
//
// The same run with the store's connection held at synchronous=OFF must lose saves: that is
// what shows the test can tell a synced store from an unsynced one. A plain SIGKILL cannot,
// since the page cache outlives the process.
//
// GW_POWER_CUT_SEED=<n> replays one run; GW_POWER_CUT_CUTS=<n> runs more cuts;
// GW_POWER_CUT_SYNCHRONOUS=OFF runs the full-durability case at synchronous=OFF, to see it fail.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"
#include "robustness/robustness_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultCuts = 600;
constexpr int kMostOpsBeforeCut = 48;  // writes, syncs and truncations before the power goes
constexpr std::size_t kSector = 512;

// One change to a file since its last sync, with what it replaced so it can be undone.
struct Change {
  bool truncate = false;
  sqlite3_int64 offset = 0;  // a write's offset; a truncation's new size
  std::string data;          // what a write wrote
  std::string before;        // what it overwrote (a truncation: the tail it cut off)
  sqlite3_int64 size_before = 0;
};

class PowerCutVfs;

struct ShimFile {
  sqlite3_file base;
  PowerCutVfs* vfs;
  std::string* path;  // nullptr for SQLite's nameless temporary files
  sqlite3_file* real;
};

// The files' unsynced changes, the power switch and the op counter. One at a time, made the
// process's default VFS while it lives.
class PowerCutVfs {
public:
  explicit PowerCutVfs(bool synchronous_off) : synchronous_off_(synchronous_off) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
    vfs_.zName = "power-cut";
    vfs_.pAppData = this;
    vfs_.xOpen = &PowerCutVfs::open;
    vfs_.xDelete = &PowerCutVfs::remove;
    sqlite3_vfs_register(&vfs_, 1);
    if (synchronous_off_) sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PowerCutVfs::synchronous_off));
  }
  ~PowerCutVfs() {
    if (synchronous_off_) sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&PowerCutVfs::synchronous_off));
    sqlite3_vfs_unregister(&vfs_);
  }
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  void arm(int ops) { ops_left_ = ops; }
  bool power_on() const { return power_on_; }

  // The power comes back: each unsynced change was kept, dropped or torn, and shared memory
  // is gone. Every file must be closed.
  void restore_power(std::mt19937& random) {
    for (auto& [path, changes] : pending_) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      // Back to the state at the last sync...
      for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        write_at(fd, it->before, it->offset);
        if (::ftruncate(fd, it->size_before) != 0) ADD_FAILURE() << "ftruncate " << path;
      }
      // ...then what the disk happened to get of each change since.
      std::uniform_int_distribution<int> percent(0, 99);
      for (const Change& c : changes) {
        const int fate = percent(random);
        if (c.truncate) {
          if (fate < 50 && ::ftruncate(fd, c.offset) != 0) ADD_FAILURE() << "ftruncate " << path;
          continue;
        }
        if (fate < 35) {
          write_at(fd, c.data, c.offset);
        } else if (fate >= 70) {
          // Torn: the first sectors made it, the rest is the old bytes or garbage.
          const std::size_t sectors = (c.data.size() + kSector - 1) / kSector;
          const std::size_t whole = std::uniform_int_distribution<std::size_t>(0, sectors)(random) * kSector;
          std::string torn = c.data.substr(0, std::min(whole, c.data.size()));
          if (torn.size() < c.data.size() && percent(random) < 50) {
            std::string garbage(c.data.size() - torn.size(), '\0');
            for (char& g : garbage) g = static_cast<char>(random());
            torn += garbage;
          }
          write_at(fd, torn, c.offset);
        }
      }
      ::close(fd);
    }
    pending_.clear();
    for (const std::string& shm : shm_files_) ::unlink(shm.c_str());
    power_on_ = true;
    ops_left_ = -1;
  }

private:
  static void write_at(int fd, const std::string& bytes, sqlite3_int64 offset) {
    if (bytes.empty()) return;
    if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "pwrite failed";
  }

  // Counts one write, sync or truncation; false once the power is off (this one included).
  bool tick() {
    if (!power_on_) return false;
    if (ops_left_ > 0 && --ops_left_ == 0) {
      power_on_ = false;
      return false;
    }
    return true;
  }

  static int synchronous_off(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return SQLITE_OK;
  }

  static PowerCutVfs& of(sqlite3_vfs* v) { return *static_cast<PowerCutVfs*>(v->pAppData); }
  static ShimFile& of(sqlite3_file* f) { return *reinterpret_cast<ShimFile*>(f); }

  static int open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    PowerCutVfs& self = of(v);
    ShimFile& f = of(file);
    f.vfs = &self;
    f.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(ShimFile));
    f.path = nullptr;
    f.base.pMethods = nullptr;
    const int rc = self.real_->xOpen(self.real_, name, f.real, flags, out_flags);
    if (f.real->pMethods == nullptr) return rc;
    if (name) {
      f.path = new std::string(name);
      if (flags & SQLITE_OPEN_MAIN_DB) self.shm_files_.push_back(std::string(name) + "-shm");
    }
    f.base.pMethods = &kMethods;
    return rc;
  }

  static int remove(sqlite3_vfs* v, const char* name, int sync_dir) {
    PowerCutVfs& self = of(v);
    if (!self.tick()) return SQLITE_IOERR_DELETE;
    self.pending_.erase(name);
    return self.real_->xDelete(self.real_, name, sync_dir);
  }

  static int close(sqlite3_file* file) {
    ShimFile& f = of(file);
    const int rc = f.real->pMethods->xClose(f.real);
    delete f.path;
    f.path = nullptr;
    return rc;
  }

  static int read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset) {
    ShimFile& f = of(file);
    if (!f.vfs->power_on_) return SQLITE_IOERR_READ;
    return f.real->pMethods->xRead(f.real, buf, amount, offset);
  }

  static int write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset) {
    ShimFile& f = of(file);
    if (!f.vfs->tick()) return SQLITE_IOERR_WRITE;
    if (f.path) {
      Change c;
      c.offset = offset;
      c.data.assign(static_cast<const char*>(buf), static_cast<std::size_t>(amount));
      f.real->pMethods->xFileSize(f.real, &c.size_before);
      if (offset < c.size_before) {
        c.before.resize(static_cast<std::size_t>(std::min<sqlite3_int64>(amount, c.size_before - offset)));
        f.real->pMethods->xRead(f.real, c.before.data(), static_cast<int>(c.before.size()), offset);
      }
      f.vfs->pending_[*f.path].push_back(std::move(c));
    }
    return f.real->pMethods->xWrite(f.real, buf, amount, offset);
  }

  static int truncate(sqlite3_file* file, sqlite3_int64 size) {
    ShimFile& f = of(file);
    if (!f.vfs->tick()) return SQLITE_IOERR_TRUNCATE;
    if (f.path) {
      Change c;
      c.truncate = true;
      c.offset = size;
      f.real->pMethods->xFileSize(f.real, &c.size_before);
      if (size < c.size_before) {
        c.before.resize(static_cast<std::size_t>(c.size_before - size));
        f.real->pMethods->xRead(f.real, c.before.data(), static_cast<int>(c.before.size()), size);
      }
      f.vfs->pending_[*f.path].push_back(std::move(c));
    }
    return f.real->pMethods->xTruncate(f.real, size);
  }

  // What is written is durable from here on; the real fsync is left out, which only costs
  // the test's own files on a real power cut.
  static int sync(sqlite3_file* file, int) {
    ShimFile& f = of(file);
    if (!f.vfs->tick()) return SQLITE_IOERR_FSYNC;
    if (f.path) f.vfs->pending_.erase(*f.path);
    return SQLITE_OK;
  }

  static int file_control(sqlite3_file* file, int op, void* arg) {
    ShimFile& f = of(file);
    if (op == SQLITE_FCNTL_PRAGMA && f.vfs->synchronous_off_) {
      // The store asks for synchronous=FULL: taken here and dropped, so the connection
      // keeps the OFF it was given when it opened.
      char** words = static_cast<char**>(arg);
      if (words[1] && sqlite3_stricmp(words[1], "synchronous") == 0 && words[2] &&
          sqlite3_stricmp(words[2], "OFF") != 0)
        return SQLITE_OK;
    }
    return f.real->pMethods->xFileControl(f.real, op, arg);
  }

  static int file_size(sqlite3_file* file, sqlite3_int64* size) {
    ShimFile& f = of(file);
    return f.real->pMethods->xFileSize(f.real, size);
  }
  static int lock(sqlite3_file* file, int level) { return of(file).real->pMethods->xLock(of(file).real, level); }
  static int unlock(sqlite3_file* file, int level) { return of(file).real->pMethods->xUnlock(of(file).real, level); }
  static int check_reserved(sqlite3_file* file, int* out) {
    return of(file).real->pMethods->xCheckReservedLock(of(file).real, out);
  }
  static int sector_size(sqlite3_file* file) { return of(file).real->pMethods->xSectorSize(of(file).real); }
  static int characteristics(sqlite3_file* file) {
    return of(file).real->pMethods->xDeviceCharacteristics(of(file).real);
  }
  static int shm_map(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return of(file).real->pMethods->xShmMap(of(file).real, region, size, extend, out);
  }
  static int shm_lock(sqlite3_file* file, int offset, int n, int flags) {
    return of(file).real->pMethods->xShmLock(of(file).real, offset, n, flags);
  }
  static void shm_barrier(sqlite3_file* file) { of(file).real->pMethods->xShmBarrier(of(file).real); }
  static int shm_unmap(sqlite3_file* file, int delete_flag) {
    return of(file).real->pMethods->xShmUnmap(of(file).real, delete_flag);
  }

  // Version 2: shared memory for the WAL, no memory-mapped reads that would bypass read().
  static constexpr sqlite3_io_methods kMethods = {
      2,          &close,          &read,         &write,       &truncate,        &sync,    &file_size, &lock,
      &unlock,    &check_reserved, &file_control, &sector_size, &characteristics, &shm_map, &shm_lock,  &shm_barrier,
      &shm_unmap, nullptr,         nullptr};

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  bool synchronous_off_ = false;
  bool power_on_ = true;
  int ops_left_ = -1;
  std::map<std::string, std::vector<Change>> pending_;
  std::vector<std::string> shm_files_;
};

constexpr std::array<const char*, 8> kKeys = {"level",   "levelUnlock",   "score",        "rateUs",
                                              "control", "swordSelected", "sword1Unlock", "sword2Unlock"};
using Values = std::array<int, 8>;

std::optional<Values> values_in(const gw::KeyValueStore& s) {
  if (!s.has_key(kKeys[0])) return std::nullopt;
  Values v{};
  for (std::size_t i = 0; i < kKeys.size(); ++i) v[i] = s.get_int(kKeys[i], -1);
  return v;
}

std::string integrity_of(const std::string& path) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return answer;
}

int from_env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

struct Durability {
  const char* name;
  bool synchronous_off;
  bool must_keep_every_save;
};
void PrintTo(const Durability& d, std::ostream* os) { *os << d.name; }

class StorePowerLoss : public ::testing::TestWithParam<Durability> {};

TEST_P(StorePowerLoss, EverySaveReportedDoneSurvivesEachCut) {
  const Durability& mode = GetParam();
  gw::test::TempDir dir("gw-power-cut");
  const std::string path = dir / "progress.sqlite3";
  const unsigned seed = static_cast<unsigned>(from_env("GW_POWER_CUT_SEED", 20261226));
  const int cuts = std::max(1, from_env("GW_POWER_CUT_CUTS", kDefaultCuts));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> ops(1, kMostOpsBeforeCut);

  const char* forced = std::getenv("GW_POWER_CUT_SYNCHRONOUS");
  const bool synchronous_off = mode.synchronous_off || (forced && std::string(forced) == "OFF");
  gw::log::set_stderr(false);
  PowerCutVfs vfs(synchronous_off);
  std::optional<Values> saved;      // the last save flush() reported done
  std::optional<Values> under_way;  // the save the cut interrupted
  int lost = 0, cuts_mid_save = 0;
  std::vector<std::string> failures;
  long next_value = 0;

  for (int cut = 0; cut < cuts; ++cut) {
    // After the power comes back: the store opens as it was.
    const bool exists = fs::exists(path);
    const std::string integrity = exists ? integrity_of(path) : "ok";
    {
      gw::log::Capture log;
      gw::KeyValueStore s(path);
      const std::optional<Values> found = values_in(s);
      bool set_aside = false;
      for (const std::string& l : log.lines())
        set_aside = set_aside || l.find("not a readable progress store") != std::string::npos;
      const bool ok =
          s.persistent() && !set_aside && integrity == "ok" && (found == saved || (under_way && found == under_way));
      if (!ok) {
        ++lost;
        if (failures.size() < 5)
          failures.push_back(
              "cut " + std::to_string(cut) + ": integrity " + integrity + (set_aside ? ", set aside" : "") +
              (s.persistent() ? "" : ", not opened") +
              (found == saved || (under_way && found == under_way) ? "" : ", a save reported done is missing"));
      }
      saved = found;  // judged once; the next cut is measured from what is there now
      under_way.reset();
    }

    // Saves until the power goes, somewhere in the open or in a save.
    vfs.arm(ops(random));
    {
      gw::log::Capture log;  // the store's complaints once the power is off
      gw::KeyValueStore s(path);
      for (int n = 0; n < 1000; ++n) {
        Values v{};
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(++next_value);
        for (std::size_t i = 0; i < v.size(); ++i) s.set_int(kKeys[i], v[i]);
        if (!s.flush()) {
          under_way = v;
          cuts_mid_save += n > 0;
          break;
        }
        saved = v;
      }
    }
    if (vfs.power_on()) ADD_FAILURE() << "the power never went off in cut " << cut;
    vfs.restore_power(random);
  }
  gw::log::set_stderr(true);

  std::string report;
  for (const std::string& f : failures) report += "\n  " + f;
  if (mode.must_keep_every_save) {
    EXPECT_EQ(lost, 0) << lost << " of " << cuts << " cuts lost a save (seed " << seed << "):" << report;
  } else {
    EXPECT_GT(lost, 0) << "with synchronous=OFF not one of " << cuts << " cuts lost a save: the test cannot tell (seed "
                       << seed << ")";
  }
  EXPECT_GT(cuts_mid_save, cuts / 4) << "too few cuts came after a save was done";
}

INSTANTIATE_TEST_SUITE_P(Durability, StorePowerLoss,
                         ::testing::Values(Durability{"SynchronousFull", false, true},
                                           Durability{"SynchronousOffLosesSaves", true, false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
