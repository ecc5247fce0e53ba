#include "platform/adnet/ad_loader.hpp"

#include <map>

#include "platform/adnet/ad_networks.hpp"

namespace gw::adnet {

std::shared_ptr<AdLoader> AdLoader::Builder::Build() const {
  return std::shared_ptr<AdLoader>(new AdLoader(unit_, templates_));
}

void AdLoader::LoadAd(const AdRequest&) {
  AdNetworks& n = AdNetworks::get();
  n.count_load("admob.native");
  const NetworkMode m = n.mode_for("admob", "native");
  std::string failure = m.fail_message;
  if (unit_.empty()) failure = "Invalid request: the ad unit id is empty";
  else if (templates_.empty()) failure = "Invalid request: no native format was asked for";
  // The test ad comes back as the first template asked for, unless the test mode says otherwise.
  const std::string template_id = m.template_id.empty() && !templates_.empty() ? templates_.front() : m.template_id;
  std::weak_ptr<AdLoader> self = weak_from_this();
  n.post(m.load_seconds, [self, failure, template_id] {
    auto loader = self.lock();
    if (!loader) return;
    if (!failure.empty()) {
      loader->OnAdFailedToLoad.raise(failure);
      return;
    }
    // The pictures (assets/textures/adnet, drawn by make_textures.py) carry the test ads' pink
    // frame themselves: shown untinted.
    const glm::vec3 untinted{1.0f};
    auto ad = std::make_shared<CustomNativeTemplateAd>(
        template_id,
        std::map<std::string, std::string>{{"Headline", "TEST AD: Groundworks native template"},
                                           {"Calltoaction", "Install"}},
        std::map<std::string, AdPicture>{{"MainImage", {"test_ad_native_main", untinted}},
                                         {"Image2", {"test_ad_native_image2", untinted}}},
        std::vector<std::string>{"Headline", "MainImage", "Image2", "Calltoaction"});
    loader->OnCustomNativeTemplateAdLoaded.raise(ad);
  });
}

}  // namespace gw::adnet
