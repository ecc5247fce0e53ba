#include "platform/adnet/ad_settings.hpp"

#include <fstream>
#include <sstream>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace gw::adnet {

std::string AdSettings::path() {
  const std::string p = App::setting(kBuildSetting);
  if (p.empty() || p.front() == '/') return p;
  const std::string assets = Engine::exists() ? Engine::current().assets_dir() : std::string(GW_ASSETS_DIR);
  return assets + "/" + p;
}

nlohmann::json AdSettings::read() {
  const std::string p = path();
  if (p.empty()) return nlohmann::json::object();
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    log::write("ad settings: cannot read " + p);
    return nlohmann::json::object();
  }
  std::stringstream text;
  text << in.rdbuf();
  // The settings are a few levels deep; the readers copy sections of them, and copying JSON
  // recurses, so a file nested thousands deep would overflow the stack there.
  constexpr int kMaxDepth = 64;
  bool too_deep = false;
  nlohmann::json j = nlohmann::json::parse(
      text.str(),
      [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxDepth) too_deep = true;
        return !too_deep;
      },
      false);
  if (too_deep) {
    log::write("ad settings: " + p + " is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return nlohmann::json::object();
  }
  if (j.is_discarded() || !j.is_object()) {
    log::write("ad settings: " + p + " is not a JSON object");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace gw::adnet
