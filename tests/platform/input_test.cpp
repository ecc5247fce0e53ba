// Named axes folded from several sources, and keys pressed this frame.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/input/input.hpp"

TEST(Input, TheStrongestSourceWinsAndHeldValuesStay) {
  gw::Engine e;
  e.input().set_axis("keyboard", "ExcvatorArm", 1.0f);
  e.input().set_axis("pad", "ExcvatorArm", -0.4f);
  e.input().set_axis("pad", "Steer", 7.0f);  // out of range: clamped
  EXPECT_EQ(e.input().axis("ExcvatorArm"), 0.0f) << "values reach the game at the next frame";
  e.frame(1.0 / 60);
  EXPECT_EQ(e.input().axis("ExcvatorArm"), 1.0f);
  EXPECT_EQ(e.input().axis("Steer"), 1.0f);
  EXPECT_EQ(e.input().axis("NoSuchAxis"), 0.0f);
  e.frame(1.0 / 60);
  EXPECT_EQ(e.input().axis("ExcvatorArm"), 1.0f) << "a held button keeps its value";
  e.input().set_axis("keyboard", "ExcvatorArm", 0.0f);
  e.frame(1.0 / 60);
  EXPECT_EQ(e.input().axis("ExcvatorArm"), -0.4f);
  e.input().clear_source("pad");
  e.frame(1.0 / 60);
  EXPECT_EQ(e.input().axis("ExcvatorArm"), 0.0f);
  EXPECT_EQ(e.input().axis("Steer"), 0.0f);
}

TEST(Input, AKeyIsPressedForOneFrameAndHeldUntilReleased) {
  gw::Engine e;
  e.input().key_event('7', true);
  e.frame(1.0 / 60);
  EXPECT_TRUE(e.input().key_pressed(55));
  EXPECT_TRUE(e.input().key_held(55));
  e.frame(1.0 / 60);
  EXPECT_FALSE(e.input().key_pressed(55));
  EXPECT_TRUE(e.input().key_held(55));
  e.input().key_event('7', true);  // key repeat: not a new press
  e.frame(1.0 / 60);
  EXPECT_FALSE(e.input().key_pressed(55));
  e.input().key_event('7', false);
  e.input().key_event('0', true);
  e.input().key_event('0', false);  // down and up within one frame still counts as a press
  e.frame(1.0 / 60);
  EXPECT_FALSE(e.input().key_held(55));
  EXPECT_TRUE(e.input().key_pressed(48));
  EXPECT_FALSE(e.input().key_held(48));
}
