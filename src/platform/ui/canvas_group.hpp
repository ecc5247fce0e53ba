#pragma once
// Settings for a whole branch of UI: its alpha multiplies every element below (groups inside
// groups multiply again), and it can make the branch's buttons ignore taps or let taps through.

#include "platform/core/component.hpp"

namespace gw {

class CanvasGroup : public Component {
public:
  float alpha = 1.0f;           // 0..1
  bool interactable = true;     // off: the buttons below look and act disabled
  bool blocks_raycasts = true;  // off: taps pass through the branch to what is beneath
};

}  // namespace gw
