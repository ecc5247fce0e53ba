#pragma once
// The AdMob stand-in's start-up: initialised once per run with the application's identifier at
// the network. Loads do not wait for it (the network's own queue them), it only records it.

#include <string>

namespace gw::adnet {

class MobileAds {
public:
  static void Initialize(const std::string& app_id);
  static bool IsInitialized();
  static std::string app_id();  // of the first initialisation; later ones change nothing

private:
  bool initialized_ = false;
  std::string app_id_;
  static MobileAds& self();
};

}  // namespace gw::adnet
