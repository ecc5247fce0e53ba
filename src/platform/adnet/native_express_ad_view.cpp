/*
 * Builds a native express view as an AdView whose format selects the "admob.native_express" test
 * mode.
 */
#include "platform/adnet/native_express_ad_view.hpp"

namespace gw::adnet {

NativeExpressAdView::NativeExpressAdView(std::string unit, AdSize size, AdPosition position)
    : AdView("native_express", std::move(unit), std::move(size), position) {}

std::shared_ptr<NativeExpressAdView> NativeExpressAdView::create(std::string unit, AdSize size, AdPosition position) {
  // Shared ownership is needed by AdView's weak_from_this; make_shared cannot call the private
  // constructor.
  return std::shared_ptr<NativeExpressAdView>(new NativeExpressAdView(std::move(unit), std::move(size), position));
}

}  // namespace gw::adnet
