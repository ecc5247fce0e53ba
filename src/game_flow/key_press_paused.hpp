#pragma once
// Game speed from four number keys, tested every frame in this order; the first pressed in a
// frame wins: motionSlow0 freezes the game, motionSlow1 runs it at 0.05, motionMedium at 0.3 and
// motionFast at normal speed. Key codes are ASCII codes of the number row ('7' = 55).

#include "platform/core/component.hpp"

class KeyPressPaused : public gw::Component {
public:
  static constexpr float kSlow0Scale = 0;
  static constexpr float kSlow1Scale = 0.05f;
  static constexpr float kMediumScale = 0.3f;
  static constexpr float kFastScale = 1;

  int motionSlow0 = '7';
  int motionSlow1 = '8';
  int motionMedium = '9';
  int motionFast = '0';

  void on_frame() override;
};
