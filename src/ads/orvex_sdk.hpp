#pragma once
// The ad service: the one object through which the game asks for ads and for the store links
// of the main menu, and the mediation behind it.
//
// The first OrvexSdk created becomes the instance, lives for the whole run and survives every
// scene load; a copy in a later scene destroys its object at creation. At creation the
// instance reads the title's ad settings (assets/ads/<title>.json, named by the build setting
// "ads_settings"), copies the configured identifiers into its working fields, creates the
// cross-promotion interstitial from its prefab as a child, requests the banner and prepares
// every network any rotation names.
//
// Interstitials come through numbered rotations (AdSequence): ShowSequence(i) takes the source
// at rotation i's position, moves the position on, tries the source, and if it had nothing to
// show tries the rotation's fail-over source. The game asks for rotation 0 on the way to the
// main menu and when level selection starts, and for rotation 2 at pause, level complete and
// game over. Nothing turns ads off beyond the rotations themselves: the remote ad switch is not
// consulted here.
//
// The cross-promotion interstitial is reached only through the engine's named operations: the
// first component of the created prefab (or its children) that offers "showVelkaAds" is the
// one shown.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/ad_mob.hpp"
#include "ads/ad_network.hpp"
#include "ads/ad_sequence.hpp"
#include "ads/android_store.hpp"
#include "ads/banner_size.hpp"
#include "platform/adnet/ad_position.hpp"
#include "platform/adnet/start_app.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class OrvexSdk : public gw::Component {
public:
  std::string ProductName;  // the application's product name, at creation
  std::string BundleID;     // the application identifier, at creation
  AndroidStore StoreName = AndroidStore::Google;
  std::vector<AdSequence> adSequences;  // the rotations, numbered from 0
  BannerSize admobBannerSize = BannerSize::SmartBanner;
  gw::adnet::AdPosition admobBannerPosition = gw::adnet::AdPosition::Top;
  bool initialized = false;
  gw::adnet::StartApp::BannerType StartAppBannerType = gw::adnet::StartApp::BannerType::Automatic;
  gw::adnet::StartApp::BannerPosition StartAppBannerPosition = gw::adnet::StartApp::BannerPosition::Bottom;
  std::string bundleIdentifier;  // the application identifier, at creation
  AndroidStore androidStore = AndroidStore::Google;
  // The Google Play configuration; initialize() copies it into the working fields below for
  // either store, so an Amazon build differs only in RateUs().
  std::string gpMoreFunURL;
  std::string gpAdmobBannerID;
  std::string gpAdmobInterstitialID;
  std::string gpAdmobRewardedID;
  std::string gpCorraAdsID;  // the game's identifier at the CORRAADS video network
  std::string gpStartAppApplicationID;
  std::string gpApplovinSdkKey;
  std::string moreFunURL;
  std::string rateUsURL;
  std::string admobBannerID;
  std::string admobInterstitialID;
  std::string admobRewardedID;
  std::string corraAdsID;
  std::string applovinSdkKey;
  bool initAdmobBanner = false;
  bool initAdmobInterstitial = false;
  bool initAdmobRewarded = false;
  std::string store;
  std::string CrossPromo = "cross_promo";  // the cross-promotion prefab (assets/prefabs)
  gw::Ref<gw::Component> crossPromo;       // the component of the created object that shows it
  std::shared_ptr<AdMob> adMob = std::make_shared<AdMob>();
  // The store hosts of RateUs(), from the ad settings.
  std::string googlePlayHost = "play.google.com";
  std::string amazonStoreHost = "www.amazon.com";

  // The ad service of this run, as set when it was created; null while there is none. Runs
  // initialize() (once) before returning it.
  static OrvexSdk* Instance();
  // The same, asked from a scene of `engine`: when none is set yet, the first one in that
  // engine's scene becomes it (and survives scene loads).
  static OrvexSdk* of(gw::Engine& engine);

  void on_create() override;
  void on_destroy() override;

  void ShowSequence(int sequenceId);
  bool showAdNetwork(AdNetwork currNetwork);
  void ShowFailover(AdNetwork current, AdNetwork failOver);
  void initAdNetwork(AdNetwork adNetwork);
  void initialize();
  void initializeAdmobBanner();
  void initializeAdmobInterstitial();
  void initializeAdmobRewardedVideo();
  void initializeCorraAds();
  void initializeApplovin();
  bool ShowAdmobInterstitial();
  bool ShowAdmobRewardedVideo();
  bool showOrvexInterstitial();
  bool ShowCorraAd();
  bool ShowApplovin();
  bool isCorraRewardedAvailable();
  bool ShowCorraRewardedAd();
  void ShowBanner();
  void HideBanner();
  void ShowSplashAd();
  void MoreFun();
  void RateUs();
  void LogScreen(const std::string& title);
  void SetGenderAge(gw::Analytics::Gender gender, int age);

  // The game flow's way of asking: records the request in the trace and passes it on to the
  // ad service if there is one, else drops it. Each returns at once.
  static void AskBanner(gw::Engine& engine);
  static void AskSequence(gw::Engine& engine, int sequenceId);
  static void AskSplashAd(gw::Engine& engine);
  static void AskMoreFun(gw::Engine& engine);
  static void AskRateUs(gw::Engine& engine);

private:
  void apply_settings(const nlohmann::json& settings);
  void create_cross_promo();
  bool initializing_ = false;  // the cross-promotion prefab's components may ask for the instance
};
