#pragma once
// The autopilot's fingers: turns the driving and arm values the pilots decide into pointer
// presses on the on-screen controls, through the UI's own pointers, as a player on a touch
// screen plays. No axis is set and no key pressed here.
//
//   - A joint value of +1 or -1 holds a finger on the hold button of that axis whose value has
//     that sign; 0 lifts it. Each button held has a finger of its own, so the swing, the boom
//     and the gas pedal can all be down at once.
//   - Throttle and brake only have full-deflection pedals: a part value is played by holding the
//     pedal on that share of the frames (the pedal is down whenever the share owed reaches half
//     a frame), which the machine's inertia smooths as it does a player's tapping.
//   - Steering drags the steering knob from its centre as far as the value asks (dead zone
//     allowed for); a value near 0 lets go of the knob.
//   - tap(button) taps a button where it is drawn; drag() and pinch-free camera turns are a
//     finger dragged across the free part of the screen.
// A control is only pressed where it is drawn on top: a finger never lands on a card or panel
// that covers it; a control not shown gets nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "autoplay/path_planner.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Button;
class Component;
class UiSystem;
}  // namespace gw

class TouchDriver {
public:
  explicit TouchDriver(gw::UiSystem& ui) : ui_(ui) {}

  // This frame's wanted values; call once a frame.
  void play(const autoplay::Axes& axes);
  void release_all();

  // Taps the button where it is drawn; false when it is not on top anywhere on screen.
  bool tap(const gw::Button& button);
  // A finger dragged `by` screen units across the free screen over the next frames (one step a
  // frame); false while one is still going or no free spot is found.
  bool drag(glm::vec2 by, int frames = 12);
  bool dragging() const { return drag_frames_ > 0; }

private:
  struct Finger {
    std::int64_t id = 0;
    gw::Ref<gw::Component> control;
    glm::vec2 at{0.0f};
  };

  void hold(const std::string& axis, float value);  // the hold button of that sign; 0: none
  void pedal(const std::string& axis, float value, float& owed);
  void steer(float value);
  void lift(const std::string& key);
  std::optional<glm::vec2> spot_on(const gw::Component& control) const;  // where a finger takes it
  void step_drag();

  gw::UiSystem& ui_;
  std::map<std::string, Finger> fingers_;  // by axis (one finger per axis at a time)
  std::int64_t next_id_ = 1000;
  float throttle_owed_ = 0.0f, brake_owed_ = 0.0f;
  // The camera drag under way.
  std::int64_t drag_id_ = 0;
  glm::vec2 drag_at_{0.0f}, drag_step_{0.0f};
  int drag_frames_ = 0;
};
