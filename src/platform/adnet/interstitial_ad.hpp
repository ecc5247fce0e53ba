#pragma once
// The AdMob stand-in's interstitial: one full-screen ad per object. It loads once; showing it
// uses it up (a shown interstitial is no longer loaded), so a second showing needs a new object
// and a new load, as with the network's own.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_request.hpp"

namespace gw::adnet {

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
  static std::shared_ptr<InterstitialAd> create(std::string unit);
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;
  AdEvent<> OnAdLeavingApplication;

  // A load while one is under way or after it has loaded is ignored.
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const { return state_ == State::Loaded; }
  // Shows it over the game when it has loaded; otherwise nothing happens.
  void Show();
  void Destroy();

  const std::string& unit_id() const { return unit_; }
  bool shown() const { return state_ == State::Shown; }

private:
  enum class State { New, Loading, Loaded, Failed, Shown, Gone };
  explicit InterstitialAd(std::string unit) : unit_(std::move(unit)) {}

  std::string unit_;
  State state_ = State::New;
};

}  // namespace gw::adnet
