#pragma once
// Stands in for the cross-promotion interstitial in the mediation's tests: it offers the one
// operation the mediation calls ("showVelkaAds") and behaves as the interstitial promises to:
// nothing before its feed has been read, "no ads available" while the picture is still
// downloading, and a showing once both are there.

#include "platform/core/component.hpp"

class PromoProbe : public gw::Component {
public:
  bool network = false;       // a feed has been read
  bool pictureReady = false;  // the picked game's picture has arrived
  int asks = 0;
  int shows = 0;

  void showVelkaAds();
};
