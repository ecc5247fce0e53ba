/*
 * Holds the wrapper's ad objects, asks the network to fill them and logs what they report back. A
 * request picks the unit through unit_for, stores the object and starts the load; a show works on
 * the object stored last, so the request has to come first. The banner, the native view and the
 * rewarded video get handlers bound through bind, while the two interstitials get none and are
 * only asked whether they are loaded. Test units are read at request time, so configure has to run
 * before the first request of a development build.
 */
#include "ads/ad_mob.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/app/app.hpp"
#include "platform/core/log.hpp"

namespace {

// A full-screen ad made for `unit` and loading.
std::shared_ptr<gw::adnet::InterstitialAd> load_interstitial(const std::string& unit) {
  // The ad comes back while it may still be loading; no handler is subscribed, so show_loaded
  // learns the outcome from IsLoaded.
  auto ad = gw::adnet::InterstitialAd::create(unit);
  ad->LoadAd(gw::adnet::AdRequest{});
  return ad;
}

// Shows a full-screen ad (interstitial or rewarded video) once it has loaded; whether it did.
template <class Ad>
bool show_loaded(const std::shared_ptr<Ad>& ad) {
  // A null pointer means nothing was requested yet. It counts as not shown, like an ad still
  // loading, so a caller can turn to another source in both cases.
  if (!ad || !ad->IsLoaded()) return false;
  ad->Show();
  return true;
}

// The shortest plain decimal that reads back as the same number: 10, 2.5, never 1e+20.
std::string plain_number(double v) {
  // Room for any finite double in fixed notation: the largest has 309 digits before the point, and
  // a sign, a point and 17 decimals bring that to 328 characters.
  char text[400];
#if defined(__cpp_lib_to_chars)
  // Given no precision, to_chars writes the shortest text that reads back exactly. It adds no
  // terminating zero, so the string is built from the two ends.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(text, end) : std::to_string(v);
#else
  // A standard library without floating-point to_chars (the browser build's): the fewest
  // decimals that read back as the same number.
  for (int digits = 0; digits <= 17; ++digits) {
    // For 2.5, no decimals give "2", which reads back as 2 and is refused; one decimal gives "2.5"
    // and is returned. 10 is returned at the first try as "10".
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    if (std::strtod(text, nullptr) == v) return text;
  }
  // Reached by a value that 17 decimals cannot carry, such as 1e-20, and by NaN, which compares
  // unequal even to itself.
  return std::to_string(v);
#endif
}

// A missing key or a value that is not a string leaves the target as it was.
void take(const nlohmann::json& j, const char* key, std::string& into) {
  if (auto it = j.find(key); it != j.end() && it->is_string()) into = it->get<std::string>();
}

// A handler of the wrapper, bound weakly.
template <class... Args>
std::function<void(Args...)> bind(std::weak_ptr<AdMob> self, void (AdMob::*fn)(Args...)) {
  // The lambda holds only the weak pointer, so a subscription does not keep the wrapper alive; the
  // locked pointer keeps it alive until the handler returns.
  return [self, fn](Args... args) {
    if (auto a = self.lock()) ((*a).*fn)(args...);
  };
}

}  // namespace

void AdMob::configure(const nlohmann::json& admob) {
  // A section of another JSON type changes nothing, so the caller need not check it first.
  if (!admob.is_object()) return;
  if (auto u = admob.find("testUnits"); u != admob.end() && u->is_object()) {
    take(*u, "banner", testUnits.banner);
    take(*u, "nativeExpress", testUnits.nativeExpress);
    take(*u, "interstitial", testUnits.interstitial);
    take(*u, "rewarded", testUnits.rewarded);
  }
  if (auto d = admob.find("testDevices"); d != admob.end() && d->is_object()) {
    take(*d, "note5", note5);
    take(*d, "lgg2", lgg2);
    take(*d, "s6", s6);
    take(*d, "tab", tab);
    take(*d, "lgg3", lgg3);
    take(*d, "lgg3b", lgg3b);
  }
}

// A development build with no test unit configured asks for an empty unit rather than falling back
// to the given one.
std::string AdMob::unit_for(const std::string& given, const std::string& test_unit) {
  return gw::App::identity().development_build ? test_unit : given;
}

void AdMob::subscribe_view(gw::adnet::AdView& view, bool native) {
  // Empty unless a shared_ptr owns this wrapper; the handlers bound to it would then do nothing.
  const std::weak_ptr<AdMob> self = weak_from_this();
  // The loaded event is the one place where the two kinds of view differ: the native handler may
  // hide its view.
  view.OnAdLoaded += bind(self, native ? &AdMob::HandleOnAdLoadedNative : &AdMob::HandleOnAdLoaded);
  view.OnAdFailedToLoad += bind(self, &AdMob::HandleOnAdFailedToLoad);
  view.OnAdOpening += bind(self, &AdMob::HandleOnAdOpened);
  view.OnAdClosed += bind(self, &AdMob::HandleOnAdClosed);
  view.OnAdLeavingApplication += bind(self, &AdMob::HandleOnAdLeavingApplication);
}

void AdMob::RequestBanner(const std::string& adID, const gw::adnet::AdSize& adSize, gw::adnet::AdPosition adPosition) {
  // The new view takes the place of the one held before. Handlers are subscribed ahead of LoadAd,
  // so an event raised during the load call still reaches them.
  bannerView = gw::adnet::BannerView::create(unit_for(adID, testUnits.banner), adSize, adPosition);
  subscribe_view(*bannerView, false);
  bannerView->LoadAd(gw::adnet::AdRequest{});
}

void AdMob::ShowAdmobBanner() {
  if (bannerView) bannerView->Show();
}

void AdMob::HideAdmobBanner() {
  if (bannerView) bannerView->Hide();
}

void AdMob::RequestNativeExpressAdView(const std::string& adID, gw::adnet::AdPosition adPosition) {
  nativeExpressAdView = gw::adnet::NativeExpressAdView::create(unit_for(adID, testUnits.nativeExpress),
                                                               gw::adnet::AdSize::Custom(360, 320), adPosition);
  subscribe_view(*nativeExpressAdView, true);
  nativeExpressAdView->LoadAd(gw::adnet::AdRequest{});
}

void AdMob::ShowAdmobNative() {
  if (nativeExpressAdView) nativeExpressAdView->Show();
}

void AdMob::HideAdmobNative() {
  if (nativeExpressAdView) nativeExpressAdView->Hide();
}

void AdMob::RequestInterstitial(const std::string& adUnitId) {
  // Replaces the interstitial held so far, even a loaded one, so a caller that wants to show it
  // does so before requesting again.
  interstitial = load_interstitial(unit_for(adUnitId, testUnits.interstitial));
}

bool AdMob::ShowInterstitial() { return show_loaded(interstitial); }

void AdMob::RequestHouseInterstitial(const std::string& adUnitId) {
  houseInterstitial = load_interstitial(unit_for(adUnitId, testUnits.interstitial));
}

bool AdMob::ShowHouseInterstitial() { return show_loaded(houseInterstitial); }

bool AdMob::ShowRewardBasedVideo() { return show_loaded(rewardBasedVideo); }

void AdMob::RequestRewardBasedVideo(const std::string& adUnitId) {
  const std::string unit = unit_for(adUnitId, testUnits.rewarded);  // decided now, used at the load
  rewardBasedVideo = gw::adnet::RewardBasedVideoAd::Instance();
  const std::weak_ptr<AdMob> self = weak_from_this();
  gw::adnet::RewardBasedVideoAd& v = *rewardBasedVideo;
  v.OnAdLoaded += bind(self, &AdMob::HandleRewardBasedVideoLoaded);
  v.OnAdFailedToLoad += bind(self, &AdMob::HandleRewardBasedVideoFailedToLoad);
  v.OnAdOpening += bind(self, &AdMob::HandleRewardBasedVideoOpened);
  v.OnAdStarted += bind(self, &AdMob::HandleRewardBasedVideoStarted);
  v.OnAdRewarded += bind(self, &AdMob::HandleRewardBasedVideoRewarded);
  v.OnAdClosed += bind(self, &AdMob::HandleRewardBasedVideoClosed);
  v.OnAdLeavingApplication += bind(self, &AdMob::HandleRewardBasedVideoLeftApplication);
  // The unit goes along with the load, since the shared video object was not created for one.
  v.LoadAd(gw::adnet::AdRequest{}, unit);
}

void AdMob::HandleOnAdLoaded() { gw::log::write("OnAdLoaded event received."); }

void AdMob::HandleOnAdLoadedNative() {
  gw::log::write("OnAdLoaded event received.");
  // The flag is read when the event arrives, so setting it after the request still takes effect.
  if (hideNative) HideAdmobNative();
}

void AdMob::HandleOnAdFailedToLoad(const std::string& message) {
  gw::log::write("Interstitial Failed to load: " + message);
}

void AdMob::HandleOnAdOpened() { gw::log::write("HandleAdOpened event received"); }
void AdMob::HandleOnAdClosed() { gw::log::write("HandleAdClosed event received"); }
void AdMob::HandleOnAdLeavingApplication() { gw::log::write("HandleAdLeftApplication event received"); }
void AdMob::HandleRewardBasedVideoLoaded() { gw::log::write("HandleRewardBasedVideoLoaded event received"); }

void AdMob::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  gw::log::write("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdMob::HandleRewardBasedVideoOpened() { gw::log::write("HandleRewardBasedVideoOpened event received"); }
void AdMob::HandleRewardBasedVideoStarted() { gw::log::write("HandleRewardBasedVideoStarted event received"); }
void AdMob::HandleRewardBasedVideoClosed() { gw::log::write("HandleRewardBasedVideoClosed event received"); }

void AdMob::HandleRewardBasedVideoRewarded(const gw::adnet::Reward& args) {
  // An amount of 10 with the type "coins" ends the line with "10 coins", not "10.000000 coins".
  gw::log::write("HandleRewardBasedVideoRewarded event received for " + plain_number(args.Amount) + " " + args.Type);
}

void AdMob::HandleRewardBasedVideoLeftApplication() {
  gw::log::write("HandleRewardBasedVideoLeftApplication event received");
}
