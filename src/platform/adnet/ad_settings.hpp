#pragma once
// The ad settings of the running title: one JSON file per title, named by the title's build
// setting "ads_settings" (a path relative to the assets folder, or an absolute path). It holds
// the mediation's rotations and identifiers, the AdMob test units, and the networks' test mode.

#include <string>

#include <nlohmann/json.hpp>

namespace gw::adnet {

class AdSettings {
public:
  static constexpr const char* kBuildSetting = "ads_settings";

  // The file's path; empty when the title names none.
  static std::string path();
  // The whole file, read afresh. An empty object when the title names none (silently), or
  // with one log line when the file is missing or is not a JSON object.
  static nlohmann::json read();
};

}  // namespace gw::adnet
