#pragma once
// The canvas of the cross-promotion interstitial: the on/off switch of everything drawn under
// it (this component's enabled flag; turning it off hides the interstitial without stopping the
// interstitial's own scripts) and its place in the drawing order (higher draws on top).
//
// A stand-in until the UI layer has canvases of its own: the interstitial raises itself above
// every PromoCanvas of the loaded scenes. When the UI gets a canvas with a sorting order, this
// type goes and CrossPromo looks for that one instead.

#include "platform/core/component.hpp"

class PromoCanvas : public gw::Component {
public:
  int sortingOrder = 0;  // canvases with a higher order are drawn later, on top
};
