#pragma once
// The canvas of the cross-promotion interstitial: the on/off switch of everything drawn under
// it (this component's enabled flag; turning it off hides the interstitial without stopping the
// interstitial's own scripts) and its place in the drawing order (higher draws on top).
//
// The interstitial raises itself above every PromoCanvas of the loaded scenes. The UI Canvas on
// the same object follows the switch: while this is off the interstitial's buttons are neither
// drawn nor tapped, so a hidden interstitial never sits over the game's controls.

#include "platform/core/component.hpp"

class PromoCanvas : public gw::Component {
public:
  int sortingOrder = 0;  // canvases with a higher order are drawn later, on top

  void on_enable() override;
  void on_disable() override;
};
