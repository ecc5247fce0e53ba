#pragma once
// Keeps the banner network's banners laid out when the screen turns between portrait and
// landscape: on a turn each banner it shows is removed and added again at the same edge, so
// the network lays it out for the new shape. The orientation is the window's (taller than wide
// is portrait). Only the two turns are seen: an orientation that was "Unknown" when the scene
// started (the device flat, upside down or landscape right) never counts as turned.

#include <string>

#include "platform/core/component.hpp"

class StartAppBannerPlugin : public gw::Component {
public:
  std::string currentOrientation = "Unknown";  // "Landscape" or "Portrait" once seen

  void on_start() override;
  void on_frame() override;

  bool hasOrientationChanged();
  void reloadStartAppBanners();
};
