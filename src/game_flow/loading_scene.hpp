#pragma once
// The loading screen: always waits 5 seconds of game time, then opens the game scene.

#include "platform/core/component.hpp"

class LoadingScene : public gw::Component {
public:
  void on_start() override;
  void LateStart();
};
