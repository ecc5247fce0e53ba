/*
 * Keeps one SDK state in the networks' slot and steps its interstitial from Idle through Loading
 * to Ready. InitializeSdk needs SetSdkKey first and preloading needs InitializeSdk; a posted
 * callback then settles the load, and showing returns the state to Idle.
 */
#include "platform/adnet/app_lovin.hpp"

#include <memory>

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/core/log.hpp"

namespace gw::adnet {

AppLovin& AppLovin::self() {
  std::shared_ptr<void>& slot = AdNetworks::get().slot(typeid(AppLovin));
  if (!slot) slot = std::make_shared<AppLovin>();
  // The reference outlives the temporary pointer from the cast because the slot still owns the
  // object.
  return *std::static_pointer_cast<AppLovin>(slot);
}

void AppLovin::SetSdkKey(const std::string& key) { self().key_ = key; }

void AppLovin::InitializeSdk() {
  AppLovin& a = self();
  if (a.key_.empty()) {
    log::write("AppLovin test mode: InitializeSdk without an SDK key");
    return;
  }
  ++a.initializations_;
  a.initialized_ = true;
}

bool AppLovin::IsInitialized() { return self().initialized_; }
int AppLovin::initializations() { return self().initializations_; }

void AppLovin::PreloadInterstitial() {
  AppLovin& a = self();
  if (!a.initialized_) {
    log::write("AppLovin test mode: PreloadInterstitial before InitializeSdk");
    return;
  }
  if (a.load_ != Load::Idle) return;
  AdNetworks& n = AdNetworks::get();
  n.count_load("applovin.interstitial");
  const NetworkMode m = n.mode_for("applovin", "interstitial");
  a.load_ = Load::Loading;
  // The callback compares this number with the latest one, so only the newest load can change the
  // state.
  const std::uint64_t id = ++a.load_id_;
  const std::string failure = m.fail_message;
  // The state belongs to the networks' object: hold it weakly, it goes with the engine.
  std::weak_ptr<void> state = n.slot(typeid(AppLovin));
  n.post(m.load_seconds, [state, id, failure] {
    auto s = state.lock();
    if (!s) return;
    AppLovin& me = *std::static_pointer_cast<AppLovin>(s);
    if (me.load_ != Load::Loading || me.load_id_ != id) return;
    if (failure.empty()) {
      me.load_ = Load::Ready;
      return;
    }
    // Back to Idle, so a later PreloadInterstitial can try again.
    me.load_ = Load::Idle;
    log::write("AppLovin test mode: interstitial failed to load: " + failure);
  });
}

bool AppLovin::HasPreloadedInterstitial() { return self().load_ == Load::Ready; }

void AppLovin::ShowPreloadedInterstitial() {
  AppLovin& a = self();
  if (a.load_ != Load::Ready) return;
  // Set before the screen opens, so one preload gives one showing and the next preload may start
  // while this ad is up.
  a.load_ = Load::Idle;
  TestAdScreen::open(TestAdScreen::Kind::FullScreen, {"AppLovin", "interstitial", "SDK key " + a.key_});
}

}  // namespace gw::adnet
