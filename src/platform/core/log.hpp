#pragma once
// The diagnostic log: one plain line per event, to stderr and to a file.
// Tests read the lines back exactly through log::Capture.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/capture.hpp"

namespace gw::log {

// Writes one line (no newline needed). Safe to call before any file is set.
void write(std::string_view line);

// Appends every later line to this file as well (created if missing). Empty path closes it.
// Returns false (and says so on stderr) when the file cannot be opened.
bool set_file(const std::string& path);

// Turns the copy on stderr on or off (on by default).
void set_stderr(bool on);

// Collects every line written while it lives; nests (each capture sees all lines).
class Capture : public gw::Capture<std::string> {
public:
  const std::vector<std::string>& lines() const { return items(); }
  bool contains(std::string_view line) const;  // an exact line
  int count(std::string_view line) const;      // how often an exact line was written
};

}  // namespace gw::log
