#pragma once
// Where the AdMob stand-in puts a banner or native express view on the screen.

#include <cstdint>

namespace gw::adnet {

enum class AdPosition : std::int32_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

const char* ad_position_name(AdPosition p);

}  // namespace gw::adnet
