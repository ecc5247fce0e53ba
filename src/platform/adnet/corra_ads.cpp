/*
 * Runs a video network's placements in a cycle: load, ready, shown, then loaded again. Initialize
 * starts a load for both placements, a posted callback marks each ready or idle, and Show opens
 * the screen whose closing starts the next load. The state sits in the networks' slot, and
 * callbacks hold it weakly so they do nothing once it is released.
 */
#include "platform/adnet/corra_ads.hpp"

#include <memory>

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/core/log.hpp"

namespace gw::adnet {

CorraAds& CorraAds::self() {
  std::shared_ptr<void>& slot = AdNetworks::get().slot(typeid(CorraAds));
  if (!slot) slot = std::make_shared<CorraAds>();
  return *std::static_pointer_cast<CorraAds>(slot);
}

bool CorraAds::IsSupported() { return AdNetworks::get().mode_for("corra").supported; }
bool CorraAds::IsInitialized() { return self().initialized_; }
std::string CorraAds::game_id() { return self().game_id_; }

void CorraAds::Initialize(const std::string& game_id) {
  CorraAds& c = self();
  if (c.initialized_) return;
  // Nothing is recorded when unsupported, so a later call checks again.
  if (!IsSupported()) {
    log::write("CorraAds test mode: not supported on this device");
    return;
  }
  c.initialized_ = true;
  // Must be set before the loads, which fail with "no game id" when it is empty.
  c.game_id_ = game_id;
  load(kVideo);
  load(kRewardedVideo);
}

void CorraAds::load(const std::string& placement) {
  CorraAds& c = self();
  AdNetworks& n = AdNetworks::get();
  n.count_load("corra." + placement);
  const NetworkMode m = n.mode_for("corra", placement);
  c.placements_[placement] = Load::Loading;
  const std::string failure = c.game_id_.empty() ? "no game id" : m.fail_message;
  std::weak_ptr<void> state = n.slot(typeid(CorraAds));
  n.post(m.load_seconds, [state, placement, failure] {
    auto s = state.lock();
    if (!s) return;
    CorraAds& me = *std::static_pointer_cast<CorraAds>(s);
    if (failure.empty()) {
      me.placements_[placement] = Load::Ready;
      return;
    }
    me.placements_[placement] = Load::Idle;
    log::write("CorraAds test mode: placement " + placement + " failed to load: " + failure);
  });
}

bool CorraAds::IsReady(const std::string& placement) {
  CorraAds& c = self();
  // find leaves the map alone, so asking about an unknown placement gives false without adding an
  // entry.
  auto it = c.placements_.find(placement);
  return c.initialized_ && it != c.placements_.end() && it->second == Load::Ready;
}

void CorraAds::Show(const std::string& placement) {
  if (!IsReady(placement)) {
    log::write("CorraAds test mode: placement " + placement + " is not ready");
    return;
  }
  CorraAds& c = self();
  // Marked idle at once, so a second Show is refused until the next load has finished.
  c.placements_[placement] = Load::Idle;
  TestAdScreen::Look look{"CorraAds", placement, "game " + c.game_id_};
  look.countdown_seconds = AdNetworks::get().mode_for("corra", placement).show_seconds;
  TestAdScreen& s = TestAdScreen::open(TestAdScreen::Kind::FullScreen, look);
  // The network fetches the next video of the placement once this one is closed.
  std::weak_ptr<void> state = AdNetworks::get().slot(typeid(CorraAds));
  s.on_closed = [state, placement] {
    // Without this check, load could call self and make a new state after the old one was
    // released.
    if (state.lock()) load(placement);
  };
}

}  // namespace gw::adnet
