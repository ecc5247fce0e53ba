/*
 * Builds a banner as an AdView whose format name "banner" selects the "admob.banner" test mode.
 */
#include "platform/adnet/banner_view.hpp"

namespace gw::adnet {

BannerView::BannerView(std::string unit, AdSize size, AdPosition position)
    : AdView("banner", std::move(unit), std::move(size), position) {}

std::shared_ptr<BannerView> BannerView::create(std::string unit, AdSize size, AdPosition position) {
  // AdView's weak_from_this needs a shared owner, and make_shared cannot call the private
  // constructor.
  return std::shared_ptr<BannerView>(new BannerView(std::move(unit), std::move(size), position));
}

}  // namespace gw::adnet
