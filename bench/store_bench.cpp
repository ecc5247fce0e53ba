// What one progress save costs: a store commit of the game's progress keys, next to the
// cheapest durable write of the same ints there is: the eight ints written in place over
// themselves in a file that already holds them (pwrite, no new blocks, no size change) and an
// fsync, on the same filesystem. Run with TMPDIR pointing at the disk the game saves to; tmpfs
// makes fsync free.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "game_flow/preferences.hpp"
#include "platform/store/key_value_store.hpp"

namespace fs = std::filesystem;

namespace {

// One scratch directory per run, shared by both benchmarks so they hit the same disk.
class ScratchDir {
public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "gw-store-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

const fs::path& scratch() {
  static ScratchDir dir;
  return dir.path();
}

constexpr std::array<const char*, 8> kKeys = {"level",   "levelUnlock",   "score",        "rateUs",
                                              "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

// A commit in which all eight keys changed.
void BM_StoreCommitEightChangedKeys(benchmark::State& state) {
  if (scratch().empty()) return state.SkipWithError("no scratch directory");
  const fs::path p = scratch() / "progress.sqlite3";
  gw::KeyValueStore store(p.string());
  if (!store.persistent()) return state.SkipWithError("store did not open");
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (std::size_t i = 0; i < kKeys.size(); ++i) store.set_int(kKeys[i], round + static_cast<int>(i));
    if (!store.flush()) return state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_StoreCommitEightChangedKeys)->UseRealTime();

void BM_EightIntsPwriteInPlaceFsync(benchmark::State& state) {
  if (scratch().empty()) return state.SkipWithError("no scratch directory");
  const fs::path p = scratch() / "plain.bin";
  std::array<int, 8> values{};
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return state.SkipWithError("open failed");
  // The file holds the ints before the first timed write, on disk.
  bool ok = ::pwrite(fd, values.data(), sizeof values, 0) == static_cast<ssize_t>(sizeof values) && ::fsync(fd) == 0;
  int round = 0;
  for (auto _ : state) {
    if (!ok) break;
    ++round;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = round + static_cast<int>(i);
    ok = ::pwrite(fd, values.data(), sizeof values, 0) == static_cast<ssize_t>(sizeof values) && ::fsync(fd) == 0;
  }
  ::close(fd);
  if (!ok) state.SkipWithError("pwrite or fsync failed");
}
BENCHMARK(BM_EightIntsPwriteInPlaceFsync)->UseRealTime();

// What the game pays per progress write: one property set re-saves all eight keys, of which
// one changed, and commits.
void BM_PreferencesSaveOneChangedKey(benchmark::State& state) {
  if (scratch().empty()) return state.SkipWithError("no scratch directory");
  gw::KeyValueStore::open_global((scratch() / "prefs.sqlite3").string());
  Preferences::Forget();
  Preferences& p = Preferences::Instance();
  int round = 0;
  for (auto _ : state) p.Level(++round);
  Preferences::Forget();
  gw::KeyValueStore::close_global();
}
BENCHMARK(BM_PreferencesSaveOneChangedKey)->UseRealTime();

}  // namespace
