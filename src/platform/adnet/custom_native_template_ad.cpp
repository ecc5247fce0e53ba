/*
 * Looks up a native ad's texts and pictures by asset name and keeps the clicks reported on them. A
 * name that is not found gives an empty value, not an error.
 */
#include "platform/adnet/custom_native_template_ad.hpp"

namespace gw::adnet {

CustomNativeTemplateAd::CustomNativeTemplateAd(std::string template_id, std::map<std::string, std::string> texts,
                                               std::map<std::string, AdPicture> pictures,
                                               std::vector<std::string> asset_order)
    : template_id_(std::move(template_id)),
      texts_(std::move(texts)),
      pictures_(std::move(pictures)),
      asset_order_(std::move(asset_order)) {}

AdPicture CustomNativeTemplateAd::GetTexture2D(const std::string& asset) const {
  auto it = pictures_.find(asset);
  return it == pictures_.end() ? AdPicture{} : it->second;
}

std::string CustomNativeTemplateAd::GetText(const std::string& asset) const {
  auto it = texts_.find(asset);
  return it == texts_.end() ? std::string() : it->second;
}

// The name is kept as given, repeats included: two clicks on one asset leave two entries.
void CustomNativeTemplateAd::PerformClick(const std::string& asset) { clicks_.push_back(asset); }

}  // namespace gw::adnet
