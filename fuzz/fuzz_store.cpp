// The progress store opened on arbitrary files: the input is the file at the store's path and,
// after a line "--GW-WAL--" when it has one, SQLite's write-ahead log beside it (what a crash
// mid-save leaves). Whatever they hold, opening never crashes, the game's keys read, and a
// value saved is there when the store is opened again (a broken file is set aside).
//
// The files live in memory (MemoryStoreFiles: the store's own file work and SQLite's VFS), set
// up once and emptied before each input: the disk's opens, locks, syncs and renames were most
// of an input's time, and they are the same for every input.
//
// SQLite itself is the system's library, not instrumented: its memory comes from a pool of
// blocks set up once and reused from one input to the next, so that each input does not pay
// for the sanitizer's bookkeeping of the thousands of small blocks SQLite asks for (our own
// code's memory still goes through the sanitizer).
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/store/memory_store_files.hpp"

namespace {

// Blocks of 2^k bytes (k from 4 to 20), each after a header that holds k; larger ones come
// straight from malloc (k = 0 in the header). Up to a MiB: SQLite asks for blocks above 64 KiB
// at every open, and the sanitizer hands out fresh pages for each (up to a third of an input's time
// went to those page faults when the pool stopped at 64 KiB). Freed blocks wait on their size's
// list, linked through their headers.
//
// The pool is SQLite's allocator, called some thousand times an input: it is left out of the
// sanitizers' and the fuzzer's instrumentation (SQLite, uninstrumented, is all that touches
// these blocks), which took a quarter of each input in its compares and list calls.
#define GW_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "coverage")))
class SqlitePool {
public:
  static void install() {
    static const sqlite3_mem_methods methods = {
        &SqlitePool::allocate, &SqlitePool::release, &SqlitePool::resize,   &SqlitePool::size_of,
        &SqlitePool::round_up, &SqlitePool::init,    &SqlitePool::shutdown, nullptr};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK ||
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
      gw::fuzz::broken("SQLite refused the fuzz target's memory pool");
  }

private:
  static constexpr int kSmallest = 4, kLargest = 20;
  // k at its start, a large block's size after it, the next free block of its size while it is
  // free; 16 bytes keep the caller's block 16-byte aligned.
  static constexpr std::size_t kHeader = 16, kSizeAt = sizeof(int), kNextAt = 8;
  // Globals, so the leak check at exit (which comes after static destructors) finds the free
  // blocks reachable from here rather than taking them for leaks.
  static inline unsigned char* free_[kLargest + 1] = {};

  GW_UNINSTRUMENTED static int class_of(int n) {
    if (n <= (1 << kSmallest)) return kSmallest;
    return 32 - __builtin_clz(static_cast<unsigned>(n - 1));
  }
  GW_UNINSTRUMENTED static void* allocate(int n) {
    if (n <= 0) n = 1;
    const int k = class_of(n);
    unsigned char* raw = nullptr;
    if (k > kLargest) {
      raw = static_cast<unsigned char*>(std::malloc(kHeader + static_cast<std::size_t>(n)));
      if (!raw) return nullptr;
      std::memcpy(raw + kSizeAt, &n, sizeof n);
    } else if (free_[k]) {
      raw = free_[k];
      std::memcpy(&free_[k], raw + kNextAt, sizeof raw);
    } else {
      raw = static_cast<unsigned char*>(std::malloc(kHeader + (std::size_t{1} << k)));
      if (!raw) return nullptr;
    }
    const int stored = k > kLargest ? 0 : k;
    std::memcpy(raw, &stored, sizeof stored);
    return raw + kHeader;
  }
  GW_UNINSTRUMENTED static int header_class(const void* p, int* big) {
    int k = 0;
    std::memcpy(&k, static_cast<const unsigned char*>(p) - kHeader, sizeof k);
    if (k == 0) std::memcpy(big, static_cast<const unsigned char*>(p) - kHeader + kSizeAt, sizeof *big);
    return k;
  }
  GW_UNINSTRUMENTED static void release(void* p) {
    if (!p) return;
    int big = 0;
    const int k = header_class(p, &big);
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    if (k == 0) {
      std::free(raw);
      return;
    }
    std::memcpy(raw + kNextAt, &free_[k], sizeof raw);
    free_[k] = raw;
  }
  GW_UNINSTRUMENTED static int size_of(void* p) {
    if (!p) return 0;
    int big = 0;
    const int k = header_class(p, &big);
    return k == 0 ? big : 1 << k;
  }
  GW_UNINSTRUMENTED static void* resize(void* p, int n) {
    if (!p) return allocate(n);
    const int have = size_of(p);
    if (n <= have && class_of(n) == class_of(have)) return p;
    void* q = allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, static_cast<std::size_t>(std::min(have, n)));
    release(p);
    return q;
  }
  GW_UNINSTRUMENTED static int round_up(int n) { return class_of(n) > kLargest ? n : 1 << class_of(n); }
  static int init(void*) { return SQLITE_OK; }
  static void shutdown(void*) {}
};

// Made at the first input, after SQLite has its memory pool; never destroyed (libFuzzer leaves
// without running destructors, and the leak check would take its files for leaks otherwise).
gw::MemoryStoreFiles& files() {
  static auto* f = new gw::MemoryStoreFiles;
  return *f;
}

const char* const kKeys[] = {"level",   "levelUnlock",   "score",        "rateUs",
                             "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

// One input, on files that hold only what it put there.
void open_save_and_open_again(gw::MemoryStoreFiles& fs, std::string_view input) {
  static const std::string path = "/fuzz/store/progress.sqlite3";
  constexpr std::string_view kWalMark = "\n--GW-WAL--\n";
  const std::size_t mark = input.find(kWalMark);
  fs.put(path, input.substr(0, mark));
  if (mark != std::string_view::npos) fs.put(path + "-wal", input.substr(mark + kWalMark.size()));
  int sum = 0;
  {
    gw::KeyValueStore store(path, fs);
    for (const char* k : kKeys) sum += store.get_int(k, 1) & 1;
    store.set_int("level", sum + 7);
    store.set_int("fuzz-key", 12345);
    if (!store.flush()) return;  // a file the store could not replace is not ours to judge
  }
  gw::KeyValueStore again(path, fs);
  if (!again.persistent()) gw::fuzz::broken("a store that saved does not open again");
  if (again.get_int("level", -1) != sum + 7 || again.get_int("fuzz-key", -1) != 12345)
    gw::fuzz::broken("a saved value is not there after opening the store again");
}

}  // namespace

// An input that sets a broken file aside opens three files where a readable one opens two, and
// one whose rows are read from its pages more: as for the scene target, libFuzzer gives each
// input mutations in inverse proportion to its time (unless the command line says otherwise).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gw::fuzz::default_flag(argc, argv, "-entropic_scale_per_exec_time=1");
  gw::fuzz::quiet_log();
  SqlitePool::install();
  return 0;
}

// The files go when the input is done (set-aside copies and SQLite's companions included), so
// an input frees what it made: libFuzzer runs an input again, to look for a leak, whenever it
// allocated more than it freed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gw::MemoryStoreFiles& fs = files();
  open_save_and_open_again(fs, std::string_view(reinterpret_cast<const char*>(data), size));
  fs.clear();
  return 0;
}
