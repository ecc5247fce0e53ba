#pragma once
// The APPLOVIN network stand-in: an SDK that needs its key before it initialises, and one
// preloaded interstitial at a time. Showing uses the preloaded one up; preload again for the
// next. Failures are the SDK's own log lines (the game subscribes to none of its events).

#include <cstdint>
#include <string>

namespace gw::adnet {

class AppLovin {
public:
  static void SetSdkKey(const std::string& key);
  static void InitializeSdk();  // without a key: a log line, stays uninitialised
  static bool IsInitialized();
  static void PreloadInterstitial();  // ignored while one is loading or preloaded
  static bool HasPreloadedInterstitial();
  static void ShowPreloadedInterstitial();  // nothing unless one is preloaded
  static int initializations();             // InitializeSdk calls that found a key

private:
  enum class Load { Idle, Loading, Ready };
  std::string key_;
  bool initialized_ = false;
  int initializations_ = 0;
  Load load_ = Load::Idle;
  std::uint64_t load_id_ = 0;
  static AppLovin& self();
};

}  // namespace gw::adnet
