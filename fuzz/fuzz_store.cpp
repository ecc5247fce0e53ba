// The progress store opened on arbitrary files: the input is the file at the store's path and,
// after a line "--GW-WAL--" when it has one, SQLite's write-ahead log beside it (what a crash
// mid-save leaves). Whatever they hold, opening never crashes, the game's keys read, and a
// value saved is there when the store is opened again (a broken file is set aside).
//
// SQLite itself is the system's library, not instrumented: its memory comes from a pool of
// blocks set up once and reused from one input to the next, so that each input does not pay
// for the sanitizer's bookkeeping of the thousands of small blocks SQLite asks for (our own
// code's memory still goes through the sanitizer).
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

// Blocks of 2^k bytes (k from 4 to 20), each after a header that holds k; larger ones come
// straight from malloc (k = 0 in the header). Up to a MiB: SQLite asks for blocks above 64 KiB
// at every open, and the sanitizer hands out fresh pages for each (up to a third of an input's time
// went to those page faults when the pool stopped at 64 KiB). Freed blocks wait on their size's list.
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
  static constexpr std::size_t kHeader = 16;  // keeps the caller's block 16-byte aligned
  // Never destroyed: the leak check at exit comes after static destructors, and would take
  // the blocks on these lists for leaks.
  static std::vector<void*>& free_list(int k) {
    static auto* lists = new std::array<std::vector<void*>, kLargest + 1>;
    return (*lists)[static_cast<std::size_t>(k)];
  }

  static int class_of(int n) {
    int k = kSmallest;
    while ((std::size_t{1} << k) < static_cast<std::size_t>(n)) ++k;
    return k;
  }
  static void* allocate(int n) {
    if (n <= 0) n = 1;
    const int k = class_of(n);
    unsigned char* raw = nullptr;
    if (k > kLargest) {
      raw = static_cast<unsigned char*>(std::malloc(kHeader + static_cast<std::size_t>(n)));
      if (!raw) return nullptr;
      std::memcpy(raw + sizeof(int), &n, sizeof n);
    } else if (!free_list(k).empty()) {
      raw = static_cast<unsigned char*>(free_list(k).back());
      free_list(k).pop_back();
    } else {
      raw = static_cast<unsigned char*>(std::malloc(kHeader + (std::size_t{1} << k)));
      if (!raw) return nullptr;
    }
    const int stored = k > kLargest ? 0 : k;
    std::memcpy(raw, &stored, sizeof stored);
    return raw + kHeader;
  }
  static int header_class(const void* p, int* big) {
    int k = 0;
    std::memcpy(&k, static_cast<const unsigned char*>(p) - kHeader, sizeof k);
    if (k == 0) std::memcpy(big, static_cast<const unsigned char*>(p) - kHeader + sizeof(int), sizeof *big);
    return k;
  }
  static void release(void* p) {
    if (!p) return;
    int big = 0;
    const int k = header_class(p, &big);
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    if (k == 0) std::free(raw);
    else free_list(k).push_back(raw);
  }
  static int size_of(void* p) {
    if (!p) return 0;
    int big = 0;
    const int k = header_class(p, &big);
    return k == 0 ? big : 1 << k;
  }
  static void* resize(void* p, int n) {
    if (!p) return allocate(n);
    const int have = size_of(p);
    if (n <= have && class_of(n) == class_of(have)) return p;
    void* q = allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, static_cast<std::size_t>(std::min(have, n)));
    release(p);
    return q;
  }
  static int round_up(int n) { return class_of(n) > kLargest ? n : 1 << class_of(n); }
  static int init(void*) { return SQLITE_OK; }
  static void shutdown(void*) {}
};

const char* const kKeys[] = {"level",   "levelUnlock",   "score",        "rateUs",
                             "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gw::fuzz::quiet_log();
  SqlitePool::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const std::string dir = gw::fuzz::scratch_dir() + "/store";
  fs::remove_all(dir);  // set-aside copies and SQLite's companions of the last input
  const std::string path = dir + "/progress.sqlite3";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kWalMark = "\n--GW-WAL--\n";
  const std::size_t mark = input.find(kWalMark);
  gw::fuzz::write_file(path, input.substr(0, mark));
  if (mark != std::string_view::npos) gw::fuzz::write_file(path + "-wal", input.substr(mark + kWalMark.size()));
  int sum = 0;
  {
    gw::KeyValueStore store(path);
    for (const char* k : kKeys) sum += store.get_int(k, 1) & 1;
    store.set_int("level", sum + 7);
    store.set_int("fuzz-key", 12345);
    if (!store.flush()) return 0;  // a file the store could not replace is not ours to judge
  }
  gw::KeyValueStore again(path);
  if (!again.persistent()) gw::fuzz::broken("a store that saved does not open again");
  if (again.get_int("level", -1) != sum + 7 || again.get_int("fuzz-key", -1) != 12345)
    gw::fuzz::broken("a saved value is not there after opening the store again");
  return 0;
}
