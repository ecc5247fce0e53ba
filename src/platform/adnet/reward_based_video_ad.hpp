#pragma once
// The AdMob stand-in's rewarded video: the network keeps one for the whole application, loaded
// for a unit and shown once per load. Showing plays a countdown; when it has played to the end
// the reward event comes, then the Close button shows. Handlers stay subscribed for the run.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_request.hpp"
#include "platform/adnet/reward.hpp"

namespace gw::adnet {

class RewardBasedVideoAd : public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
  // The network's one rewarded video object of this run.
  static std::shared_ptr<RewardBasedVideoAd> Instance();
  RewardBasedVideoAd(const RewardBasedVideoAd&) = delete;
  RewardBasedVideoAd& operator=(const RewardBasedVideoAd&) = delete;

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdStarted;
  AdEvent<const Reward&> OnAdRewarded;
  AdEvent<> OnAdClosed;
  AdEvent<> OnAdLeavingApplication;

  // A load while one is under way or loaded is ignored; one may load while another plays.
  void LoadAd(const AdRequest& request, const std::string& unit);
  bool IsLoaded() const { return load_ == Load::Loaded; }
  void Show();  // nothing unless loaded

  const std::string& unit_id() const { return unit_; }  // of the last load
  bool playing() const { return playing_ > 0; }

private:
  enum class Load { Idle, Loading, Loaded };
  RewardBasedVideoAd() = default;

  std::string unit_;
  Load load_ = Load::Idle;
  int playing_ = 0;  // videos on the screen
};

}  // namespace gw::adnet
