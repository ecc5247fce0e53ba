/*
 * Takes one interstitial through load, show and close, with state_ deciding which calls have an
 * effect. LoadAd posts its result and Show opens the screen, whose handlers raise the ad's click
 * and close events.
 */
#include "platform/adnet/interstitial_ad.hpp"

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/test_ad_screen.hpp"

namespace gw::adnet {

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::string unit) {
  return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(unit)));
}

void InterstitialAd::LoadAd(const AdRequest&) {
  // Only a new or failed ad gets past here, so a failed load can be tried again on the same
  // object.
  if (state_ == State::Loading || state_ == State::Loaded || state_ == State::Shown || state_ == State::Gone) return;
  AdNetworks& n = AdNetworks::get();
  n.count_load("admob.interstitial");
  const NetworkMode m = n.mode_for("admob", "interstitial");
  state_ = State::Loading;
  const std::string failure = unit_.empty() ? "Invalid request: the ad unit id is empty" : m.fail_message;
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  n.post(m.load_seconds, [self, failure] {
    auto ad = self.lock();
    if (!ad || ad->state_ != State::Loading) return;
    // The state changes before the event, so a handler of OnAdLoaded can call Show at once.
    ad->state_ = failure.empty() ? State::Loaded : State::Failed;
    if (failure.empty()) ad->OnAdLoaded.raise();
    else ad->OnAdFailedToLoad.raise(failure);
  });
}

void InterstitialAd::Show() {
  if (state_ != State::Loaded) return;
  state_ = State::Shown;
  TestAdScreen& s = TestAdScreen::open(TestAdScreen::Kind::FullScreen, {"AdMob", "interstitial", unit_});
  // The screen keeps the ad alive until it is closed, even when the game has already asked for
  // the next one and let go of this.
  std::shared_ptr<InterstitialAd> keep = shared_from_this();
  s.on_clicked = [keep] { keep->OnAdLeavingApplication.raise(); };
  s.on_closed = [keep] { keep->OnAdClosed.raise(); };
  // Posted so that OnAdOpening comes on a later frame, after Show has returned.
  AdNetworks::get().post(0, [keep] { keep->OnAdOpening.raise(); });
}

void InterstitialAd::Destroy() {
  // Destroying a shown ad changes nothing here: its screen stays and still raises OnAdClosed when
  // closed.
  if (state_ != State::Shown) state_ = State::Gone;
}

}  // namespace gw::adnet
