// The progress store opened on arbitrary files: the input is the file at the store's path and,
// after a line "--GW-WAL--" when it has one, SQLite's write-ahead log beside it (what a crash
// mid-save leaves). Whatever they hold, opening never crashes, the game's keys read, and a
// value saved is there when the store is opened again (a broken file is set aside).
#include <cstdint>
#include <filesystem>

#include "fuzz_support.hpp"
#include "platform/store/key_value_store.hpp"

namespace {

const char* const kKeys[] = {"level",   "levelUnlock",   "score",        "rateUs",
                             "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gw::fuzz::quiet_log();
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
