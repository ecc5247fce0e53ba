#pragma once
// The AdMob banner sizes the ad settings can choose; each maps to the network's size of the
// same name. A number outside the list requests no banner.

#include <cstdint>

enum class BannerSize : std::int32_t {
  Banner = 0,
  MediumRectangle = 1,
  IABBanner = 2,
  Leaderboard = 3,
  SmartBanner = 4
};
