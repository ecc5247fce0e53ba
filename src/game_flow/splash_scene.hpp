#pragma once
// The splash screen: shown for 3 seconds of game time, then the main menu.

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"

class SplashScene : public gw::Component {
public:
  void on_start() override;

private:
  gw::Sequence go_to_menu();
};
