#pragma once
// A marker on a mission spot with one flag, cleared each time the scene starts.

#include "platform/core/component.hpp"

class Ponit : public gw::Component {
public:
  bool Assigned = false;

  void on_start() override;
};
