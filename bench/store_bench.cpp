// What one progress save costs: a store commit of the game's progress keys, next to the
// cheapest durable write of the same bytes there is: as many bytes as a commit writes, written
// in place over themselves in a file that already holds them (pwrite, no new blocks, no size
// change) and an fsync, on the same filesystem. A commit of the progress keys, one of them
// changed or all eight, changes one page of the store, and what it writes (counted with
// strace -e trace=pwrite64 on this program) is that page and its frame header in the -wal: 24
// + 4,096 bytes, one sync. Run with TMPDIR pointing at the disk the game saves to; tmpfs makes
// fsync free.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstring>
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

// A sync's cost on a shared disk swings with what else is writing: the three benchmarks run
// in many short rounds (in random order when the runner is told to interleave), so that each
// meets the same spells of a busy disk and their medians compare like with like.
void interleaved(benchmark::internal::Benchmark* b) { b->MinTime(0.05)->Repetitions(15); }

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
BENCHMARK(BM_StoreCommitEightChangedKeys)->UseRealTime()->Apply(interleaved);

// The bytes of one commit: a -wal frame's header and the page.
constexpr std::size_t kCommitBytes = 24 + 4096;

void BM_CommitBytesPwriteInPlaceFsync(benchmark::State& state) {
  if (scratch().empty()) return state.SkipWithError("no scratch directory");
  const fs::path p = scratch() / "plain.bin";
  std::array<char, kCommitBytes> bytes{};
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return state.SkipWithError("open failed");
  // The file holds the bytes before the first timed write, on disk.
  bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  int round = 0;
  for (auto _ : state) {
    if (!ok) break;
    ++round;
    for (std::size_t i = 0; i < 8; ++i) std::memcpy(bytes.data() + 4 * i, &round, sizeof round);
    ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  }
  ::close(fd);
  if (!ok) state.SkipWithError("pwrite or fsync failed");
}
BENCHMARK(BM_CommitBytesPwriteInPlaceFsync)->UseRealTime()->Apply(interleaved);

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
BENCHMARK(BM_PreferencesSaveOneChangedKey)->UseRealTime()->Apply(interleaved);

}  // namespace
