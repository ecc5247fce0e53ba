#pragma once
// The bounds every download is held to. The defaults are the game's; tests shorten the times.
// Times are real (wall-clock) milliseconds: a download ends on time while the game is paused.

#include <cstddef>

namespace gw {

struct HttpLimits {
  long connect_timeout_ms = 10'000;  // to reach the server
  long total_timeout_ms = 30'000;    // the whole request, redirects included
  long max_redirects = 5;
  std::size_t feed_bytes = 1u << 20;     // 1 MiB: a feed document
  std::size_t picture_bytes = 8u << 20;  // 8 MiB: a promotion picture
  std::size_t max_in_flight = 16;        // more at once are refused at once
};

}  // namespace gw
