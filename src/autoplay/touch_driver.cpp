/*
 * Turns the autopilot's axis values into pointer presses, moves and lifts on the UI. Between
 * frames fingers_ remembers which finger holds which control for an axis; hold and steer compare
 * that with the control wanted now and press again only when it no longer fits. Both accept a
 * control only if spot_on finds a point where it lies on top. play runs pedals, steering and
 * joints, then moves the camera drag one step, so a drag advances only as long as play is called.
 */
#include "autoplay/touch_driver.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

constexpr const char* kSteer = "Steer";
constexpr float kLeastSteer = 0.02f;  // below this the knob is let go

// Where on a control's rectangle a finger may go: the middle first, then points inset from the
// corners, for a control partly under something else.
std::vector<glm::vec2> spots(const gw::UiRect& r) {
  // The offset is 0.3 of the full size: on a 100 by 50 control the outer points lie 30 and 15 from
  // the middle, 20 and 10 inside the edges.
  const glm::vec2 c = r.center(), h = (r.max - r.min) * 0.3f;
  return {c, c + glm::vec2(-h.x, -h.y), c + glm::vec2(h.x, -h.y), c + glm::vec2(-h.x, h.y), c + glm::vec2(h.x, h.y)};
}

}  // namespace

std::optional<glm::vec2> TouchDriver::spot_on(const gw::Component& control) const {
  const auto r = ui_.rect_of(control.object());
  if (!r) return std::nullopt;
  for (const glm::vec2 p : spots(*r))
    if (ui_.control_at(p) == &control) return p;
  return std::nullopt;
}

// Does nothing for an axis without a finger, so callers need not check first.
void TouchDriver::lift(const std::string& key) {
  auto it = fingers_.find(key);
  if (it == fingers_.end()) return;
  ui_.pointer_up(it->second.id, it->second.at);
  fingers_.erase(it);
}

void TouchDriver::hold(const std::string& axis, float value) {
  if (value == 0.0f) {
    lift(axis);
    return;
  }
  gw::AxisButton* want = nullptr;
  for (const auto& e : ui_.layout()) {
    gw::AxisButton* b = e.axis_button;
    if (b && b->axis == axis && std::signbit(b->value) == std::signbit(value) && spot_on(*b)) {
      want = b;
      break;
    }
  }
  auto it = fingers_.find(axis);
  // The finger stays only while the UI also still counts the button as held; otherwise it is
  // lifted and a new one, with a new id, is pressed.
  if (it != fingers_.end() && want && it->second.control.get() == want && want->held()) return;
  // Comes before the test of want, so a finger also goes up when its button has vanished or is
  // covered.
  lift(axis);
  if (!want) return;
  const glm::vec2 at = *spot_on(*want);
  Finger f{next_id_++, gw::Ref<gw::Component>(want), at};
  ui_.pointer_down(f.id, at);
  fingers_[axis] = f;
}

void TouchDriver::pedal(const std::string& axis, float value, float& owed) {
  // At a steady 0.25 the debt reaches 0.5 on the second frame, the pedal goes down and -0.5
  // remains; four frames later it is 0.5 again, so the pedal is down one frame in four.
  owed += std::min(std::abs(value), 1.0f);
  if (owed >= 0.5f) {
    owed -= 1.0f;
    hold(axis, value);
  } else {
    hold(axis, 0.0f);
  }
}

void TouchDriver::steer(float value) {
  if (std::abs(value) < kLeastSteer) {
    lift(kSteer);
    return;
  }
  gw::Joystick* knob = nullptr;
  float scale = 1.0f;
  for (const auto& e : ui_.layout())
    if (e.joystick && e.joystick->horizontal_axis == kSteer && spot_on(*e.joystick)) {
      knob = e.joystick;
      scale = e.scale > 0.0f ? e.scale : 1.0f;
      break;
    }
  if (!knob) {
    lift(kSteer);
    return;
  }
  const auto r = ui_.rect_of(knob->object());
  const float dz = std::clamp(knob->dead_zone, 0.0f, 0.95f);
  // The value is spread over the travel beyond the dead zone: with dead zone 0.2, radius 100 and
  // scale 1, a value of 0.5 gives 0.2 + 0.5 * 0.8 = 0.6, or 60 units.
  const float along = std::min(dz + std::min(std::abs(value), 1.0f) * (1.0f - dz), 1.0f) * knob->radius * scale;
  const glm::vec2 to = r->center() + glm::vec2(std::copysign(along * 1.001f, value), 0.0f);
  auto it = fingers_.find(kSteer);
  if (it == fingers_.end() || it->second.control.get() != knob || !knob->dragged()) {
    lift(kSteer);
    Finger f{next_id_++, gw::Ref<gw::Component>(knob), r->center()};
    ui_.pointer_down(f.id, r->center());
    it = fingers_.emplace(kSteer, f).first;
  }
  it->second.at = to;
  ui_.pointer_move(it->second.id, to);
}

void TouchDriver::play(const autoplay::Axes& axes) {
  pedal("Throttle", axes.throttle, throttle_owed_);
  // pedal works with the magnitude, so a negative brake has to be cut to 0 here or it would build
  // up debt.
  pedal("Brake", std::max(axes.brake, 0.0f), brake_owed_);
  steer(axes.steer);
  hold("ExcvatorBody", static_cast<float>(axes.swing));
  hold("ExcvatorArm", static_cast<float>(axes.boom));
  hold("ExcvatorForeArm", static_cast<float>(axes.arm));
  step_drag();
}

void TouchDriver::release_all() {
  // The keys are copied first because lift erases from fingers_, which would break a loop running
  // over it.
  std::vector<std::string> keys;
  for (const auto& [k, f] : fingers_) keys.push_back(k);
  for (const std::string& k : keys) lift(k);
  throttle_owed_ = brake_owed_ = 0.0f;
}

bool TouchDriver::tap(const gw::Button& button) {
  const auto at = spot_on(button);
  if (!at) return false;
  ui_.tap(*at, next_id_++);
  return true;
}

bool TouchDriver::drag(glm::vec2 by, int frames) {
  if (drag_frames_ > 0 || frames < 1) return false;
  const glm::vec2 screen = ui_.screen_size();
  for (const glm::vec2 f : {glm::vec2(0.5f, 0.35f), glm::vec2(0.35f, 0.3f), glm::vec2(0.65f, 0.3f),
                            glm::vec2(0.5f, 0.2f), glm::vec2(0.3f, 0.5f), glm::vec2(0.7f, 0.5f)}) {
    const glm::vec2 at = f * screen;
    if (!ui_.free_at(at)) continue;
    drag_id_ = next_id_++;
    drag_at_ = at;
    // Equal steps add up to the whole way: 120 units over 12 frames is 10 a frame, the first taken
    // by the next step_drag.
    drag_step_ = by / static_cast<float>(frames);
    drag_frames_ = frames;
    ui_.pointer_down(drag_id_, at);
    return true;
  }
  return false;
}

void TouchDriver::step_drag() {
  if (drag_frames_ <= 0) return;
  drag_at_ += drag_step_;
  ui_.pointer_move(drag_id_, drag_at_);
  if (--drag_frames_ == 0) ui_.pointer_up(drag_id_, drag_at_);
}
