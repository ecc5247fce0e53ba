#pragma once
// For the hand-over tests: writes "on <name>" or "off <name>" to the log each time its object
// goes on or off in the scene, so that a test can read the order in which a script switched
// cameras, panels and markers.

#include "platform/core/component.hpp"

class SwitchProbe : public gw::Component {
public:
  void on_enable() override;
  void on_disable() override;
};
