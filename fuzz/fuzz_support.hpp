#pragma once
// What every fuzz target shares: a quiet log (millions of runs would flood stderr) and a
// scratch folder for the files a target hands to code that reads from disk.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.hpp"

namespace gw::fuzz {

// The fuzz input as text (the readers take std::string).
inline std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, in memory when /dev/shm is there (a run writes a file per
// input, hundreds of thousands of times). libFuzzer leaves without running destructors, so
// scripts/fuzz removes it after the run; a target run by hand leaves its few files behind.
inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("gw-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void quiet_log() {
  if (!std::getenv("GW_FUZZ_LOG")) log::set_stderr(false);  // GW_FUZZ_LOG=1 shows it when reproducing a crash
}

// A property the target checks broke: a crash libFuzzer reports with the input.
[[noreturn]] inline void broken(const char* what) {
  log::set_stderr(true);
  log::write(std::string("fuzz: ") + what);
  std::abort();
}

}  // namespace gw::fuzz
