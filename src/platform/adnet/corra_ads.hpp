#pragma once
// The CORRAADS video ad network stand-in: initialised with the game's identifier at the
// network, it keeps its placements ("video", "rewardedVideo") loaded, each ready again a while
// after it was shown. A shown placement plays its countdown, then can be closed.

#include <map>
#include <string>

namespace gw::adnet {

class CorraAds {
public:
  static constexpr const char* kVideo = "video";
  static constexpr const char* kRewardedVideo = "rewardedVideo";

  static bool IsSupported();  // the test mode's "supported"
  static bool IsInitialized();
  static void Initialize(const std::string& game_id);  // once; later calls change nothing
  static bool IsReady(const std::string& placement);
  static void Show(const std::string& placement);  // nothing unless the placement is ready
  static std::string game_id();

private:
  enum class Load { Idle, Loading, Ready };
  bool initialized_ = false;
  std::string game_id_;
  std::map<std::string, Load> placements_;
  static CorraAds& self();
  static void load(const std::string& placement);
};

}  // namespace gw::adnet
