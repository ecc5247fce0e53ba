#pragma once
// A native template ad of the AdMob network drawn into a picture of the scene. When its scene
// starts it initialises the network and asks for one ad of template 2; the first frame after
// the ad has arrived draws its picture into imgMain (templates 1 and 2 only) and logs what the
// ad holds. One ad per scene start: no new request follows a draw, a failure or a click.
// Independent of the mediation; a scene button may report a click through AdClicked().
//
// The network's sample application identifier and sample custom native unit are configuration:
// the "nativeAdvance" section of the title's ad settings ("appId", "AdUnitId").

#include <memory>
#include <string>

#include "platform/adnet/ad_loader.hpp"
#include "platform/adnet/ad_picture.hpp"
#include "platform/adnet/custom_native_template_ad.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Image;
}

class AdMobNativeAdvance : public gw::Component {
public:
  static constexpr int NATIVE_AD_TEMPLATE_1 = 10063170;
  static constexpr int NATIVE_AD_TEMPLATE_2 = 10085730;
  static constexpr const char* TemplateId = "10085730";  // template 2, the one asked for

  bool adLoaded = false;  // an ad has arrived and is not drawn yet
  std::shared_ptr<gw::adnet::CustomNativeTemplateAd> customNativeTemplateAd;
  gw::adnet::AdPicture mainImageTexture;  // the ad's picture asset "Image2"
  std::string headline;                   // the ad's text asset "Headline"; kept, not shown
  std::string AdUnitId;                   // from the ad settings at scene start
  gw::Ref<gw::Image> imgMain;

  void on_start() override;
  void on_frame() override;

  void RequestNativeAd();
  void HandleCustomNativeAdLoaded(std::shared_ptr<gw::adnet::CustomNativeTemplateAd> ad);
  void HandleNativeAdFailedToLoad(const std::string& message);
  void AdClicked();
  void HandleCustomNativeAdClicked(const gw::adnet::CustomNativeTemplateAd& ad, const std::string& assetName);

private:
  std::shared_ptr<gw::adnet::AdLoader> loader_;  // kept: a loader that goes delivers nothing
};
