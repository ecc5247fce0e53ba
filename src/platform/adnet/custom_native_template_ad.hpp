#pragma once
// A custom native template ad of the AdMob stand-in: named text and picture assets that the
// game draws itself, the template it was made from, and the click and impression reports the
// game sends back. The test ad's assets say TEST AD.

#include <map>
#include <string>
#include <vector>

#include "platform/adnet/ad_picture.hpp"

namespace gw::adnet {

class CustomNativeTemplateAd {
public:
  CustomNativeTemplateAd(std::string template_id, std::map<std::string, std::string> texts,
                         std::map<std::string, AdPicture> pictures, std::vector<std::string> asset_order);

  AdPicture GetTexture2D(const std::string& asset) const;  // empty when there is no such picture
  std::string GetText(const std::string& asset) const;     // empty when there is no such text
  const std::string& GetCustomTemplateId() const { return template_id_; }
  const std::vector<std::string>& GetAvailableAssetNames() const { return asset_order_; }
  void PerformClick(const std::string& asset);
  void RecordImpression() { ++impressions_; }

  const std::vector<std::string>& clicks() const { return clicks_; }
  int impressions() const { return impressions_; }

private:
  std::string template_id_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, AdPicture> pictures_;
  std::vector<std::string> asset_order_;
  std::vector<std::string> clicks_;
  int impressions_ = 0;
};

}  // namespace gw::adnet
