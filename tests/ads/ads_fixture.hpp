#pragma once
// The mediation's fixture: the stand-in networks' fixture plus a scene holding the ad service,
// its cross-promotion made from the probe prefab under tests/ads/fixtures.

#include <string>

#include <nlohmann/json.hpp>

#include "ads/orvex_sdk.hpp"
#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/adnet_fixture.hpp"
#include "promo_probe.hpp"

namespace gw::test {

class AdsFixture : public AdnetFixture {
public:
  // A rotation for the settings: {"adSequence": [...], "failOver": ..., "skipFirst": ...}.
  static nlohmann::json rotation(std::vector<std::string> sources, std::string fail_over, bool skip_first) {
    return {{"adSequence", sources}, {"failOver", fail_over}, {"skipFirst", skip_first}};
  }

protected:
  void SetUp() override {
    AdnetFixture::SetUp();
    engine.set_assets_dir(std::string(GW_TEST_DIR) + "/ads/fixtures");
  }

  // Writes the mediation's settings, loads a scene holding the ad service, runs a frame.
  OrvexSdk* start(nlohmann::json mediation, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json m = {{"gpAdmobBannerID", "live-banner"},     {"gpAdmobInterstitialID", "live-interstitial"},
                        {"gpAdmobRewardedID", "live-rewarded"}, {"gpCorraAdsID", "game-1"},
                        {"gpApplovinSdkKey", "key-1"},          {"gpMoreFunURL", "https://groundworks.example/games"}};
    m.merge_patch(mediation);
    nlohmann::json all = {{"mediation", m},
                          {"admob",
                           {{"testUnits",
                             {{"banner", "test-banner"},
                              {"nativeExpress", "test-native-express"},
                              {"interstitial", "test-interstitial"},
                              {"rewarded", "test-rewarded"}}}}}};
    all.merge_patch(extra);
    write_settings(all);
    if (!engine.load_scene_json(kScene, "Ads")) return nullptr;
    frame();
    return OrvexSdk::Instance();
  }

  PromoProbe* probe() {
    OrvexSdk* s = OrvexSdk::Instance();
    return s && s->crossPromo ? dynamic_cast<PromoProbe*>(s->crossPromo.get()) : nullptr;
  }

  static constexpr const char* kScene =
      R"({"objects": [{"name": "Ads", "position": [1, 2, 3],
                       "components": [{"type": "OrvexSdk", "CrossPromo": "promo_probe"}]}]})";
};

}  // namespace gw::test
