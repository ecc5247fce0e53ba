/*
 * Turns an ad source into text for logs and traces; the switch has no default, so an unlisted
 * value reaches the number below it.
 */
#include "ads/ad_network.hpp"

std::string ad_network_name(AdNetwork n) {
  switch (n) {
    case AdNetwork::EMPTY: return "EMPTY";
    case AdNetwork::ADMOBINTERSTITIAL: return "ADMOBINTERSTITIAL";
    case AdNetwork::ORVEXINTERSTITIAL: return "ORVEXINTERSTITIAL";
    case AdNetwork::ADMOBREWARDEDVIDEO: return "ADMOBREWARDEDVIDEO";
    case AdNetwork::APPLOVIN: return "APPLOVIN";
    case AdNetwork::CORRAADS: return "CORRAADS";
  }
  return std::to_string(static_cast<std::int32_t>(n));
}
