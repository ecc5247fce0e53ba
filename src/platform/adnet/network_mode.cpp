#include "platform/adnet/network_mode.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace gw::adnet {

NetworkMode NetworkMode::from_json(const nlohmann::json& j, const NetworkMode& base) {
  NetworkMode m = base;
  if (!j.is_object()) return m;
  // Seconds, at most a day: far more than a test mode needs, and a countdown shows them as an
  // int (1e20 s converted with undefined behaviour).
  constexpr double kMaxSeconds = 24 * 60 * 60;
  auto number = [&](const char* key, double& into) {
    if (auto it = j.find(key); it != j.end() && it->is_number()) into = std::clamp(it->get<double>(), 0.0, kMaxSeconds);
  };
  auto text = [&](const char* key, std::string& into) {
    if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
  };
  number("load_seconds", m.load_seconds);
  number("show_seconds", m.show_seconds);
  text("fail_message", m.fail_message);
  text("template_id", m.template_id);
  text("reward_type", m.reward_type);
  if (auto it = j.find("reward_amount"); it != j.end() && it->is_number()) m.reward_amount = it->get<double>();
  if (auto it = j.find("supported"); it != j.end() && it->is_boolean()) m.supported = it->get<bool>();
  return m;
}

}  // namespace gw::adnet
