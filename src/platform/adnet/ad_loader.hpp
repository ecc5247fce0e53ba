#pragma once
// The AdMob stand-in's loader of custom native template ads for one unit, restricted to the
// templates it was built for. Each load brings one ad or one failure.
//
//   auto loader = AdLoader::Builder(unit).ForCustomNativeAd("10085730").Build();
//   loader->OnCustomNativeTemplateAdLoaded += [](std::shared_ptr<CustomNativeTemplateAd> ad) {...};
//   loader->LoadAd(AdRequest{});

#include <memory>
#include <string>
#include <vector>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_request.hpp"
#include "platform/adnet/custom_native_template_ad.hpp"

namespace gw::adnet {

class AdLoader : public std::enable_shared_from_this<AdLoader> {
public:
  class Builder {
  public:
    explicit Builder(std::string unit) : unit_(std::move(unit)) {}
    Builder& ForCustomNativeAd(std::string template_id) {
      templates_.push_back(std::move(template_id));
      return *this;
    }
    std::shared_ptr<AdLoader> Build() const;

  private:
    std::string unit_;
    std::vector<std::string> templates_;
  };

  AdEvent<std::shared_ptr<CustomNativeTemplateAd>> OnCustomNativeTemplateAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;

  void LoadAd(const AdRequest& request);
  const std::string& AdUnitId() const { return unit_; }
  const std::vector<std::string>& templates() const { return templates_; }

private:
  AdLoader(std::string unit, std::vector<std::string> templates)
      : unit_(std::move(unit)), templates_(std::move(templates)) {}

  std::string unit_;
  std::vector<std::string> templates_;
};

}  // namespace gw::adnet
