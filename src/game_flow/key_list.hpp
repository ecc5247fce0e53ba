#pragma once
// A text that shows the keys in force (the pause panel's list): `lines` is the text with each
// control's key written as {control} ("{forward} / {reverse}"), filled in from the bindings the
// engine's input holds, the player's rebinding included, when it shows and whenever they change.
// A {name} that is no control stays as it is, said once in the log.

#include <string>

#include "platform/core/component.hpp"

class KeyList : public gw::Component {
public:
  std::string lines;

  void on_enable() override { show(); }
  void on_frame() override;

private:
  void show();
  int shown_revision_ = -1;
  bool said_ = false;
};
