/*
 * Gives each banner position its enum name as text, for the detail line of a test ad.
 */
#include "platform/adnet/ad_position.hpp"

namespace gw::adnet {

const char* ad_position_name(AdPosition p) {
  switch (p) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "?";
}

}  // namespace gw::adnet
