// Named axes folded from several sources, and keys pressed this frame.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"

TEST(Input, TheStrongestSourceWinsAndHeldValuesStay) {
  gw::Input::reset();
  gw::Engine e;
  gw::Input::set_axis("keyboard", "ExcvatorArm", 1.0f);
  gw::Input::set_axis("pad", "ExcvatorArm", -0.4f);
  gw::Input::set_axis("pad", "Steer", 7.0f);  // out of range: clamped
  EXPECT_EQ(gw::Input::axis("ExcvatorArm"), 0.0f) << "values reach the game at the next frame";
  e.frame(1.0 / 60);
  EXPECT_EQ(gw::Input::axis("ExcvatorArm"), 1.0f);
  EXPECT_EQ(gw::Input::axis("Steer"), 1.0f);
  EXPECT_EQ(gw::Input::axis("NoSuchAxis"), 0.0f);
  e.frame(1.0 / 60);
  EXPECT_EQ(gw::Input::axis("ExcvatorArm"), 1.0f) << "a held button keeps its value";
  gw::Input::set_axis("keyboard", "ExcvatorArm", 0.0f);
  e.frame(1.0 / 60);
  EXPECT_EQ(gw::Input::axis("ExcvatorArm"), -0.4f);
  gw::Input::clear_source("pad");
  e.frame(1.0 / 60);
  EXPECT_EQ(gw::Input::axis("ExcvatorArm"), 0.0f);
  EXPECT_EQ(gw::Input::axis("Steer"), 0.0f);
}

TEST(Input, AKeyIsPressedForOneFrameAndHeldUntilReleased) {
  gw::Input::reset();
  gw::Engine e;
  gw::Input::key_event('7', true);
  e.frame(1.0 / 60);
  EXPECT_TRUE(gw::Input::key_pressed(55));
  EXPECT_TRUE(gw::Input::key_held(55));
  e.frame(1.0 / 60);
  EXPECT_FALSE(gw::Input::key_pressed(55));
  EXPECT_TRUE(gw::Input::key_held(55));
  gw::Input::key_event('7', true);  // key repeat: not a new press
  e.frame(1.0 / 60);
  EXPECT_FALSE(gw::Input::key_pressed(55));
  gw::Input::key_event('7', false);
  gw::Input::key_event('0', true);
  gw::Input::key_event('0', false);  // down and up within one frame still counts as a press
  e.frame(1.0 / 60);
  EXPECT_FALSE(gw::Input::key_held(55));
  EXPECT_TRUE(gw::Input::key_pressed(48));
  EXPECT_FALSE(gw::Input::key_held(48));
}
