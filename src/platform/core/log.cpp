/*
 * Sends each line to stderr if enabled, to the log file if one is open, and to the captures, with
 * the settings held in one shared State.
 */
#include "platform/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace gw::log {
namespace {

struct State {
  bool to_stderr = true;
  std::ofstream file;
};

// Built on first use, so logging during static initialisation finds it ready.
State& state() {
  static State s;
  return s;
}

}  // namespace

void write(std::string_view line) {
  State& s = state();
  if (s.to_stderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
  gw::Capture<std::string>::give_all(std::string(line));
}

bool set_file(const std::string& path) {
  State& s = state();
  // The old file closes first, so a failed open leaves no file log at all.
  if (s.file.is_open()) s.file.close();
  if (path.empty()) return true;
  s.file.open(path, std::ios::out | std::ios::app);
  if (!s.file.is_open()) {
    std::fprintf(stderr, "log: cannot open log file %s\n", path.c_str());
    return false;
  }
  return true;
}

void set_stderr(bool on) { state().to_stderr = on; }

bool Capture::contains(std::string_view line) const { return count(line) > 0; }

int Capture::count(std::string_view line) const {
  return static_cast<int>(std::count(lines().begin(), lines().end(), line));
}

}  // namespace gw::log
