/*
 * Writes events as JSON lines to a file and hands the same objects to live captures. All functions
 * share one file stream; event does nothing while no file is open and no capture lives.
 */
#include "platform/core/trace.hpp"

#include <algorithm>
#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace gw::trace {
namespace {
struct State {
  std::ofstream file;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

bool open(const std::string& path) {
  State& s = state();
  if (s.file.is_open()) s.file.close();
  // Truncates, so each open starts an empty trace even on the same path.
  s.file.open(path, std::ios::out | std::ios::trunc);
  if (!s.file.is_open()) {
    log::write("trace: cannot write " + path);
    return false;
  }
  return true;
}

void close() { state().file.close(); }

void event(std::string_view kind, nlohmann::json fields) {
  State& s = state();
  if (!s.file.is_open() && !gw::Capture<nlohmann::json>::any()) return;
  nlohmann::json e = nlohmann::json::object();
  e["event"] = kind;
  if (Engine::exists()) {
    e["t"] = Engine::current().time().game_time();
    e["real"] = Engine::current().time().real_time();
  }
  // Copied last, so a caller's field named "t" or "event" replaces the stamp.
  for (auto& [k, v] : fields.items()) e[k] = v;
  if (s.file.is_open()) {
    s.file << e.dump() << '\n';
    // Flushed per event so that lines already written are not left in the stream's buffer if the
    // program dies.
    s.file.flush();
  }
  gw::Capture<nlohmann::json>::give_all(e);
}

std::vector<nlohmann::json> Capture::of(std::string_view kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events())
    if (e.value("event", "") == kind) out.push_back(e);
  return out;
}

}  // namespace gw::trace
