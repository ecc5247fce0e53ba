#pragma once
// How much memory the process holds, for long runs that watch for growth.

namespace gw {

struct MemoryUse {
  long resident_kb = 0;  // resident set now; 0 where the system does not say
  long peak_kb = 0;      // the highest resident set so far
};

// Read from /proc/self/status on Linux; zeros elsewhere.
MemoryUse memory_use();

}  // namespace gw
