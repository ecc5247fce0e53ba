/*
 * Picks two figures out of the text Linux gives for the process.
 */
#include "platform/app/memory_use.hpp"

#include <cstdio>
#include <cstring>

namespace gw {

MemoryUse memory_use() {
  MemoryUse m;
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    // %ld skips the leading blanks and stops before the unit.
    if (std::strncmp(line, "VmRSS:", 6) == 0) std::sscanf(line + 6, "%ld", &m.resident_kb);
    else if (std::strncmp(line, "VmHWM:", 6) == 0) std::sscanf(line + 6, "%ld", &m.peak_kb);
  }
  std::fclose(f);
  return m;
}

}  // namespace gw
