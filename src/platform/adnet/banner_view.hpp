#pragma once
// The AdMob stand-in's banner: a strip at one edge or corner of the screen.

#include <memory>

#include "platform/adnet/ad_view.hpp"

namespace gw::adnet {

class BannerView : public AdView {
public:
  static std::shared_ptr<BannerView> create(std::string unit, AdSize size, AdPosition position);

private:
  BannerView(std::string unit, AdSize size, AdPosition position);
};

}  // namespace gw::adnet
