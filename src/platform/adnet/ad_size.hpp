#pragma once
// The size of a banner or native express view in the network's size units (density-independent
// pixels). A smart banner spans the whole width of the screen at the standard banner height.

#include <string>

namespace gw::adnet {

struct AdSize {
  int width = 320;
  int height = 50;
  bool full_width = false;
  std::string name = "Banner";

  static AdSize Banner() { return {320, 50, false, "Banner"}; }
  static AdSize MediumRectangle() { return {300, 250, false, "MediumRectangle"}; }
  static AdSize IABBanner() { return {468, 60, false, "IABBanner"}; }
  static AdSize Leaderboard() { return {728, 90, false, "Leaderboard"}; }
  static AdSize SmartBanner() { return {0, 50, true, "SmartBanner"}; }
  static AdSize Custom(int w, int h) { return {w, h, false, std::to_string(w) + "x" + std::to_string(h)}; }
};

}  // namespace gw::adnet
