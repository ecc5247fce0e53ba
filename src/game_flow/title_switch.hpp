#pragma once
// The main menu's button to the other title: the excavator career and the pipeline campaign are
// two games of one program, each with its own levels and progress. Its label names the other.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Text;
}

class TitleSwitch : public gw::Component {
public:
  gw::Ref<gw::Text> label;  // shows which game the button leads to

  // The title the button leads to: the other one of the two.
  static const char* other_title();

  void on_start() override;
  void btn_SwitchTitle();
};
