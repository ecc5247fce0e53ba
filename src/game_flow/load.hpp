#pragma once
// The loading bar: fills the image on its object from empty to full in 5 seconds.

#include "platform/core/component.hpp"

class load : public gw::Component {
public:
  void on_frame() override;
};
