#pragma once
// Helpers shared by the headless tests: an engine on a simulated clock.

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

}  // namespace gw::test
