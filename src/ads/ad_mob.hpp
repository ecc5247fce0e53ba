#pragma once
// The AdMob wrapper of the mediation: one banner view, one native express view, a regular and
// a house interstitial, and the network's rewarded video. Each request makes the ad object
// (the rewarded video is the network's one object), subscribes the handlers below and loads it
// with an empty request; each show shows what has loaded. A development build always asks for
// the network's published test unit of the format, whatever unit it is given, so development
// never requests live ads.
//
// Every handler writes one log line and changes no game state: a reward grants nothing. The
// rewarded video's handlers pile up: after n requests each of its events is logged n times.
//
// Made with std::make_shared (its handlers hold it weakly, so an event after the wrapper is
// gone reaches nobody).

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/adnet/ad_position.hpp"
#include "platform/adnet/ad_size.hpp"
#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/native_express_ad_view.hpp"
#include "platform/adnet/reward.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"

class AdMob : public std::enable_shared_from_this<AdMob> {
public:
  // The network's published test units, one per format; from the ad settings ("admob.testUnits").
  struct TestUnits {
    std::string banner;
    std::string nativeExpress;
    std::string interstitial;  // the house interstitial uses it too
    std::string rewarded;
  };

  std::shared_ptr<gw::adnet::BannerView> bannerView;
  std::shared_ptr<gw::adnet::NativeExpressAdView> nativeExpressAdView;
  std::shared_ptr<gw::adnet::InterstitialAd> interstitial;
  std::shared_ptr<gw::adnet::InterstitialAd> houseInterstitial;
  std::shared_ptr<gw::adnet::RewardBasedVideoAd> rewardBasedVideo;
  bool hideNative = false;  // hide a native express view as soon as it has loaded
  // Our test handsets' hashed device identifiers ("admob.testDevices"); no request carries
  // them: development builds use the test units instead.
  std::string note5, lgg2, s6, tab, lgg3, lgg3b;
  TestUnits testUnits;

  // Takes the test units and device identifiers from the "admob" section of the ad settings;
  // what the section does not name stays as it was.
  void configure(const nlohmann::json& admob);

  void RequestBanner(const std::string& adID, const gw::adnet::AdSize& adSize, gw::adnet::AdPosition adPosition);
  void ShowAdmobBanner();
  void HideAdmobBanner();
  // A native express view of 360 x 320 (the network's size units).
  void RequestNativeExpressAdView(const std::string& adID, gw::adnet::AdPosition adPosition);
  void ShowAdmobNative();
  void HideAdmobNative();
  void RequestInterstitial(const std::string& adUnitId);
  bool ShowInterstitial();  // false, showing nothing, until it has loaded
  void RequestHouseInterstitial(const std::string& adUnitId);
  bool ShowHouseInterstitial();
  void RequestRewardBasedVideo(const std::string& adUnitId);
  bool ShowRewardBasedVideo();  // false, showing nothing, until it has loaded

  void HandleOnAdLoaded();
  void HandleOnAdLoadedNative();
  void HandleOnAdFailedToLoad(const std::string& message);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdLeavingApplication();
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded(const gw::adnet::Reward& args);
  void HandleRewardBasedVideoLeftApplication();

  // The unit a request of this build uses: the test unit in a development build.
  static std::string unit_for(const std::string& given, const std::string& test_unit);

private:
  void subscribe_view(gw::adnet::AdView& view, bool native);
};
