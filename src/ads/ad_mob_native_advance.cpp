/*
 * Fetches one native template ad and paints its picture onto a scene image. on_start reads the
 * settings, initialises the network and starts the request; the loader's handlers store the ad and
 * raise adLoaded, and the next on_frame draws it and lowers the flag. The ad object itself is kept
 * after the draw, because AdClicked reports on it.
 */
#include "ads/ad_mob_native_advance.hpp"

#include <nlohmann/json.hpp>

#include "platform/adnet/ad_settings.hpp"
#include "platform/adnet/mobile_ads.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"

namespace {
// A missing or non-string entry gives an empty string, so the start-up goes on without the
// setting.
std::string setting(const nlohmann::json& section, const char* key) {
  auto it = section.find(key);
  return it != section.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void AdMobNativeAdvance::on_start() {
  const nlohmann::json all = gw::adnet::AdSettings::read();
  // A missing or malformed section becomes an empty object, and both settings then read as empty
  // strings.
  const nlohmann::json section = all.contains("nativeAdvance") && all["nativeAdvance"].is_object()
                                     ? all["nativeAdvance"]
                                     : nlohmann::json::object();
  AdUnitId = setting(section, "AdUnitId");
  gw::adnet::MobileAds::Initialize(setting(section, "appId"));
  // Lowered before the request: done afterwards, it would wipe the flag of an ad delivered during
  // the load call.
  adLoaded = false;
  RequestNativeAd();
}

void AdMobNativeAdvance::RequestNativeAd() {
  loader_ = gw::adnet::AdLoader::Builder(AdUnitId).ForCustomNativeAd(TemplateId).Build();
  // Held weakly so that a pending load does not keep the component alive.
  std::weak_ptr<gw::Component> self = weak_from_this();
  loader_->OnCustomNativeTemplateAdLoaded += [self](std::shared_ptr<gw::adnet::CustomNativeTemplateAd> ad) {
    auto c = self.lock();
    // Locking alone is not enough: a component marked destroyed can still be held by someone else.
    // The cast is sound because the pointer was taken from this very object.
    if (c && !c->destroyed()) static_cast<AdMobNativeAdvance&>(*c).HandleCustomNativeAdLoaded(std::move(ad));
  };
  loader_->OnAdFailedToLoad += [self](const std::string& message) {
    auto c = self.lock();
    if (c && !c->destroyed()) static_cast<AdMobNativeAdvance&>(*c).HandleNativeAdFailedToLoad(message);
  };
  loader_->LoadAd(gw::adnet::AdRequest{});
  gw::log::write("Ad ID : " + loader_->AdUnitId());
}

void AdMobNativeAdvance::HandleCustomNativeAdLoaded(std::shared_ptr<gw::adnet::CustomNativeTemplateAd> ad) {
  customNativeTemplateAd = std::move(ad);
  adLoaded = true;
}

void AdMobNativeAdvance::HandleNativeAdFailedToLoad(const std::string& message) {
  gw::log::write("Ad Loader fail event received with message: " + message);
}

void AdMobNativeAdvance::on_frame() {
  // Most frames end here, before an ad has arrived or after it has been drawn.
  if (!adLoaded || !customNativeTemplateAd) return;
  const gw::adnet::CustomNativeTemplateAd& ad = *customNativeTemplateAd;
  mainImageTexture = ad.GetTexture2D("Image2");
  headline = ad.GetText("Headline");
  const std::string& id = ad.GetCustomTemplateId();
  gw::log::write("temlate id : " + id);
  for (const std::string& name : ad.GetAvailableAssetNames()) gw::log::write("available assets name : " + name);
  auto draw = [this] {
    // With no image behind imgMain the picture is simply not drawn.
    if (gw::Image* img = imgMain.get()) {
      img->sprite = mainImageTexture.sprite;
      img->color = mainImageTexture.color;
    }
  };
  // The ad gives its template as text, so the number is turned into text to compare: 10063170
  // becomes "10063170".
  if (id == std::to_string(NATIVE_AD_TEMPLATE_1)) {
    draw();
    gw::log::write("template 1 displayed");
  } else if (id == std::to_string(NATIVE_AD_TEMPLATE_2)) {
    gw::log::write("template 2 displayed");
    draw();
  }
  // Lowered for an unknown template too, or its lines would be logged again on every frame.
  adLoaded = false;
}

void AdMobNativeAdvance::AdClicked() {
  // Tests the ad and not adLoaded, which is already false once the picture is on screen.
  if (!customNativeTemplateAd) return;
  customNativeTemplateAd->PerformClick("MainImage");
  customNativeTemplateAd->RecordImpression();
  gw::log::write("Clicking on native MainImage");
}

void AdMobNativeAdvance::HandleCustomNativeAdClicked(const gw::adnet::CustomNativeTemplateAd&,
                                                     const std::string& assetName) {
  gw::log::write("Native ad asset with name " + assetName + " was clicked.");
}

GW_COMPONENT(AdMobNativeAdvance, [](gw::TypeBuilder<AdMobNativeAdvance>& t) {
  t.field("adLoaded", &AdMobNativeAdvance::adLoaded).runtime();
  t.field("headline", &AdMobNativeAdvance::headline).runtime();
  t.field("AdUnitId", &AdMobNativeAdvance::AdUnitId).runtime();
  t.field("imgMain", &AdMobNativeAdvance::imgMain);
  t.method("AdClicked", &AdMobNativeAdvance::AdClicked);
});
