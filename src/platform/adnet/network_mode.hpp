#pragma once
// How a stand-in network behaves in its test mode, per network ("admob") or per format of a
// network ("admob.rewarded", which then wins over "admob"). Read from the "testMode" section of
// the title's ad settings; tests change it directly through AdNetworks::mode().

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace gw::adnet {

struct NetworkMode {
  double load_seconds = 1.0;  // real seconds from a load to its loaded or failed event
  std::string fail_message;   // set: every load fails with this message ("No fill")
  double show_seconds = 5.0;  // videos: real seconds they play before they can be closed;
                              // splash: real seconds before it closes itself
  bool supported = true;      // the CORRAADS network: whether it runs on this device
  std::string template_id;    // native ads: the template the test ad comes back as; empty: the one asked for
  std::string reward_type = "coins";
  double reward_amount = 10;

  // `base` with the members `j` carries; members of the wrong type are left as in `base`.
  static NetworkMode from_json(const nlohmann::json& j, const NetworkMode& base);
};

}  // namespace gw::adnet
