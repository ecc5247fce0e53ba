#pragma once
// An on-screen hold button for one named axis: while a finger or the mouse holds it, the axis
// reads `value` (full deflection, +1 or -1, is what moves a machine's joint); let go, and this
// button gives nothing. Each button is a source of its own in Input, so two buttons of one axis,
// or a button and the keyboard, fold as Input folds any sources: the strongest wins.
//
// A button hidden while held (its panel closed by pause) lets go at once.

#include <string>

#include "platform/core/component.hpp"

namespace gw {

class AxisButton : public Component {
public:
  std::string axis;    // the named Input axis it sets
  float value = 1.0f;  // -1..1 while held

  // A pointer went down on it / let go of it (several fingers may hold one button).
  void press();
  void release();
  void release_all();
  bool held() const { return holds_ > 0; }

  void on_create() override;  // its axis is one a control sets
  void on_disable() override { release_all(); }

private:
  int holds_ = 0;
  std::string source_;  // the Input source name while held
};

}  // namespace gw
