#pragma once
// Frames for tests that wait on real sockets: the simulated clock runs frame by frame while the
// wall clock bounds the wait, so a broken download fails the test instead of hanging it.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/engine.hpp"
#include "platform/net/http_client.hpp"
#include "platform/net/http_limits.hpp"
#include "test_support.hpp"

namespace gw::test {

// Limits for tests: the game's sizes, but times short enough for a hanging server.
inline HttpLimits quick_limits() {
  HttpLimits l;
  l.connect_timeout_ms = 1000;
  l.total_timeout_ms = 400;
  return l;
}

// Runs frames (1 ms of wall time apart) until `done` holds or `wall_seconds` have passed (a
// bound only for a broken download, generous for a loaded machine). Returns whether it held.
inline bool run_until(Engine& e, const std::function<bool()>& done, double wall_seconds = 30.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    e.frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs frames for `wall_seconds` of wall time (to show that nothing more happens).
inline void run_wall(Engine& e, double wall_seconds) {
  run_until(
      e, [] { return false; }, wall_seconds);
}

}  // namespace gw::test
