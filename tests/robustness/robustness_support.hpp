#pragma once
// Small helpers for the robustness tests: whole-file reads and writes, and the process's
// resident memory (the temporary folder is test_support.hpp's TempDir).

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "test_support.hpp"

namespace gw::test {

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Resident set size in bytes, from /proc/self/statm.
inline std::size_t resident_bytes() {
  std::ifstream in("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

inline std::string fixture(const std::string& name) {
  return std::string(GW_TEST_DIR) + "/robustness/fixtures/" + name;
}

}  // namespace gw::test
