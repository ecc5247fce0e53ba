#pragma once
// Helpers shared by the headless tests: an engine on a simulated clock, and a folder of the
// test's own.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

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

}  // namespace gw::test
