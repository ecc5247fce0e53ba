#pragma once
// The ad sources a rotation can name. Values outside the list are kept as they are (a settings
// file may hold any number): they show nothing and count as shown.

#include <cstdint>
#include <string>

enum class AdNetwork : std::int32_t {
  EMPTY = 0,               // nothing; counts as shown
  ADMOBINTERSTITIAL = 1,   // the AdMob interstitial
  ORVEXINTERSTITIAL = 2,   // our own cross-promotion interstitial; counts as shown
  ADMOBREWARDEDVIDEO = 3,  // the AdMob rewarded video
  APPLOVIN = 4,            // the APPLOVIN interstitial
  CORRAADS = 5,            // the CORRAADS video ad network
};

// "ADMOBINTERSTITIAL"; a value outside the list as its number ("7").
std::string ad_network_name(AdNetwork n);
