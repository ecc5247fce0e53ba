#pragma once
// The Settings panel, opened from the main menu and from the pause panel: one row per setting
// showing its value, with buttons that step it, and a reset to the defaults. Every change is
// saved at once and put into the live scene (a new graphics quality into the renderer too). The component sits on the
// panel object, which starts hidden; its rows are children by name, each with a "Value" text ("Rows/Music/Value").
//
// The buttons call btnStep with the number of what they change:
//   1, 2 music volume down, up        3, 4 effects volume down, up
//   5, 6 camera sensitivity down, up  7 camera invert on or off
//   8, 9 control size down, up        10 minimap heading-up on or off
//   11 graphics quality, the next of low, medium, high        12 every setting to its default

#include "platform/core/component.hpp"

class SettingsPanel : public gw::Component {
public:
  void on_enable() override;  // shows the stored values

  void btnOpen();
  void btnClose();
  void btnStep(int which);

private:
  void show_values();
};
