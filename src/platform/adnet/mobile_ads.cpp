/*
 * Records the first initialisation and its application id in a state object kept in the networks'
 * slot, made on first use.
 */
#include "platform/adnet/mobile_ads.hpp"

#include <memory>

#include "platform/adnet/ad_networks.hpp"
#include "platform/core/log.hpp"

namespace gw::adnet {

MobileAds& MobileAds::self() {
  std::shared_ptr<void>& slot = AdNetworks::get().slot(typeid(MobileAds));
  if (!slot) slot = std::make_shared<MobileAds>();
  return *std::static_pointer_cast<MobileAds>(slot);
}

void MobileAds::Initialize(const std::string& app_id) {
  MobileAds& m = self();
  // The first call wins even with an empty id: a later call that brings one is ignored.
  if (m.initialized_) return;
  m.initialized_ = true;
  m.app_id_ = app_id;
  log::write("AdMob test mode: initialised for " + (app_id.empty() ? std::string("(no app id)") : app_id));
}

bool MobileAds::IsInitialized() { return self().initialized_; }
std::string MobileAds::app_id() { return self().app_id_; }

}  // namespace gw::adnet
