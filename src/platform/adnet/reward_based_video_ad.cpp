/*
 * Runs the test-mode rewarded video as a small state machine. LoadAd goes from Idle to Loading, a
 * posted callback goes on to Loaded or back to Idle, and Show uses up the loaded ad and opens a
 * full-screen TestAdScreen. The hooks of that screen are passed on as the ad's events. Posted work
 * and hooks hold weak pointers, so they do nothing once the ad is gone.
 */
#include "platform/adnet/reward_based_video_ad.hpp"

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/test_ad_screen.hpp"

namespace gw::adnet {

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
  std::shared_ptr<void>& slot = AdNetworks::get().slot(typeid(RewardBasedVideoAd));
  // The constructor is private, so make_shared cannot be used. The slot holds a shared_ptr<void>,
  // which still deletes the object as its real type.
  if (!slot) slot = std::shared_ptr<RewardBasedVideoAd>(new RewardBasedVideoAd());
  return std::static_pointer_cast<RewardBasedVideoAd>(slot);
}

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& unit) {
  if (load_ != Load::Idle) return;
  AdNetworks& n = AdNetworks::get();
  n.count_load("admob.rewarded");
  const NetworkMode m = n.mode_for("admob", "rewarded");
  unit_ = unit;
  load_ = Load::Loading;
  // An empty unit fails whatever the mode says; an empty `failure` means the load will succeed.
  const std::string failure = unit.empty() ? "Invalid request: the ad unit id is empty" : m.fail_message;
  std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
  n.post(m.load_seconds, [self, failure] {
    auto ad = self.lock();
    if (!ad || ad->load_ != Load::Loading) return;
    // The state changes before the event is raised, so a handler can call Show or LoadAd at once.
    ad->load_ = failure.empty() ? Load::Loaded : Load::Idle;
    if (failure.empty()) ad->OnAdLoaded.raise();
    else ad->OnAdFailedToLoad.raise(failure);
  });
}

void RewardBasedVideoAd::Show() {
  if (load_ != Load::Loaded) return;
  // Idle again from here, so the next video can load while this one plays; playing_ counts the
  // open screen until on_closed.
  load_ = Load::Idle;
  ++playing_;
  AdNetworks& n = AdNetworks::get();
  const NetworkMode m = n.mode_for("admob", "rewarded");
  TestAdScreen::Look look{"AdMob", "rewarded video", unit_};
  look.countdown_seconds = m.show_seconds;
  TestAdScreen& s = TestAdScreen::open(TestAdScreen::Kind::FullScreen, look);
  std::weak_ptr<RewardBasedVideoAd> self = weak_from_this();
  const Reward reward{m.reward_type, m.reward_amount};
  s.on_played = [self, reward] {
    if (auto ad = self.lock()) ad->OnAdRewarded.raise(reward);
  };
  s.on_clicked = [self] {
    if (auto ad = self.lock()) ad->OnAdLeavingApplication.raise();
  };
  s.on_closed = [self] {
    auto ad = self.lock();
    if (!ad) return;
    --ad->playing_;
    ad->OnAdClosed.raise();
  };
  n.post(0, [self] {
    auto ad = self.lock();
    if (!ad) return;
    ad->OnAdOpening.raise();
    ad->OnAdStarted.raise();
  });
}

}  // namespace gw::adnet
