#pragma once
// The trace: one JSON line per game event a tester follows (scene loaded, pop-up shown, level
// completed or failed, progress written, ad rotation asked for), each stamped with the game
// time "t" and the real time "real" in seconds. Off unless a file is opened or a capture lives.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/capture.hpp"

namespace gw::trace {

bool open(const std::string& path);  // false (with a log line) when it cannot be written
void close();
void event(std::string_view kind, nlohmann::json fields = nlohmann::json::object());

// Collects the events written while it lives (tests).
class Capture : public gw::Capture<nlohmann::json> {
public:
  const std::vector<nlohmann::json>& events() const { return items(); }
  std::vector<nlohmann::json> of(std::string_view kind) const;
};

}  // namespace gw::trace
