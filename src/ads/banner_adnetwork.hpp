#pragma once
// Which network draws the banner, as the ad settings name it. Kept for the settings files;
// the mediation always shows the AdMob banner.

#include <cstdint>

enum class BannerAdnetwork : std::int32_t { Admob = 0, StartApp = 1 };
