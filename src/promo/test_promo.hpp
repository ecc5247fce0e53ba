#pragma once
// A test button's helper for driving the ads from a scene: asks for the splash ad when its
// object is made, and for ad rotation 0 when its Show operation is called (wired to a button).

#include "platform/core/component.hpp"

class TestPromo : public gw::Component {
public:
  void on_create() override;
  void Show();
};
