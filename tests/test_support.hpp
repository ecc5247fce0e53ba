#pragma once
// Helpers shared by the headless tests: an engine on a simulated clock, a folder of the test's
// own, and the files a run writes (the log, the trace) read back.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"

namespace gw::test {

constexpr double kFrame = 1.0 / 60.0;

// Runs frames of 1/60 s until `seconds` of real (simulated) time have passed.
inline void run_for(Engine& e, double seconds) {
  const double until = e.time().real_time() + seconds;
  while (e.time().real_time() + 1e-9 < until) e.frame(kFrame);
}

inline std::string fixture_assets() { return std::string(GW_TEST_DIR) + "/fixtures/assets"; }

// A fresh folder under the system's temporary directory with a name no other run can have
// (mkdtemp), removed with everything in it when the object goes. Two test runs on one machine
// never see each other's files.
class TempDir {
public:
  explicit TempDir(const std::string& prefix = "gw-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// A file's whole text; empty when it cannot be read.
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A file's lines, in order (a --log file, say); none when it cannot be read.
inline std::vector<std::string> file_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

inline bool has_line(const std::string& path, const std::string& line) {
  for (const auto& l : file_lines(path))
    if (l == line) return true;
  return false;
}

// A file of one JSON object a line (a --trace file, the analytics file), in order; a line that
// is not JSON throws, failing the test that reads it.
inline std::vector<nlohmann::json> json_lines(const std::string& path) {
  std::vector<nlohmann::json> out;
  for (const auto& l : file_lines(path)) out.push_back(nlohmann::json::parse(l));
  return out;
}

}  // namespace gw::test
