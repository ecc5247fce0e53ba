#pragma once
// What the player must read before the window closes (progress that could not be saved): one
// dark band across the middle of the screen with the text, drawn over the game and its UI in
// the UI draw pass. The runner places it and keeps the window open for a few seconds.

#include <string>

#include "platform/core/component.hpp"

class ExitNotice : public gw::Component {
public:
  std::string text;

  void on_ui_draw() override;
};
