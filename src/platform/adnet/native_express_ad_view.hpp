#pragma once
// The AdMob stand-in's native express view: a box of a custom size, drawn by the network.

#include <memory>

#include "platform/adnet/ad_view.hpp"

namespace gw::adnet {

class NativeExpressAdView : public AdView {
public:
  static std::shared_ptr<NativeExpressAdView> create(std::string unit, AdSize size, AdPosition position);

private:
  NativeExpressAdView(std::string unit, AdSize size, AdPosition position);
};

}  // namespace gw::adnet
