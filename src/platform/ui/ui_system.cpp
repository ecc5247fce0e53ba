/*
 * Turns pointer, key and wheel events into button clicks, held axes, joystick drags and camera
 * axis values. SDL events and direct calls alike only append to a queue; once a frame the input
 * step drains it in order, handing each event a freshly built layout to hit-test against. A press
 * adds an entry to the shared pointer list, moves update it and the release removes it, so that
 * list is what the held look and the gestures are read from. After the queue, the travel of free
 * pointers is added to a gesture balance, which is then paid out to the named axes at a limited
 * rate.
 */
#include "platform/ui/ui_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/axis_button.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/joystick.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

constexpr float kWheelNotch = 0.15f;    // seconds at full deflection per wheel notch
constexpr float kPinchDoubling = 0.5f;  // seconds at full deflection per doubling of the spread

// The casts matter: tolower is undefined for a negative char, which a non-ASCII key name can
// contain.
bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A button's hotkeys: SDL key names separated by commas ("Escape, Return").
bool has_hotkey(const std::string& hotkeys, const std::string& key) {
  // With "Escape, Return" and the key "return", the first pass compares "Escape" and leaves "
  // Return", which is trimmed and matches. Empty names, as between two commas, are skipped.
  std::string_view rest = hotkeys;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty() && same_key(name, key)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// Something drawn there takes taps (a control, a panel's back): not the free screen.
bool hit_anything(glm::vec2 at, const std::vector<UiLayout::Element>& ui) {
  for (const auto& e : ui)
    if (e.tap_target() && e.rect.contains(at)) return true;
  return false;
}

// The result points into `ui`, so it is good only while the caller keeps that vector alive and
// unchanged.
const UiLayout::Element* element_of(const SceneObject* o, const std::vector<UiLayout::Element>& ui) {
  for (const auto& e : ui)
    if (e.object == o) return &e;
  return nullptr;
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem::~UiSystem() {
  // The listener captures `this`, so it has to go before the object does; controls still held are
  // then released rather than left pressed.
  if (window_) window_->remove_event_listener(listener_);
  for (Pointer& p : pointers_) let_go(p);
}

void UiSystem::attach(Window& window) {
  if (window_) window_->remove_event_listener(listener_);
  window_ = &window;
  listener_ = window.add_event_listener([this](const SDL_Event& e) { handle_event(e); });
  screen_ = glm::vec2(window.size());
}

void UiSystem::pointer_down(std::int64_t id, glm::vec2 at) { queue_.push_back({Kind::Down, id, at, {}}); }
void UiSystem::pointer_move(std::int64_t id, glm::vec2 at) { queue_.push_back({Kind::Move, id, at, {}}); }
void UiSystem::pointer_up(std::int64_t id, glm::vec2 at) { queue_.push_back({Kind::Up, id, at, {}}); }
void UiSystem::tap(glm::vec2 at, std::int64_t id) {
  pointer_down(id, at);
  pointer_up(id, at);
}
void UiSystem::hotkey(std::string key_name) { queue_.push_back({Kind::Hotkey, 0, {}, std::move(key_name)}); }
// The notch count travels in the event's at.x, where sample_input reads it back.
void UiSystem::wheel(float notches) { queue_.push_back({Kind::Wheel, 0, {notches, 0.0f}, {}}); }

void UiSystem::set_camera_gesture_axes(CameraGestureAxes axes) {
  // From here on feed_gestures writes only the new names, so what this source set under the old
  // ones is cleared first. Motion not yet delivered is dropped with it.
  engine_.input().clear_source(kGestureSource);
  gesture_axes_ = std::move(axes);
  gesture_ = glm::vec3(0.0f);
}

void UiSystem::handle_event(const SDL_Event& e) {
  switch (e.type) {
    // The mouse events SDL makes up from touches come as fingers already.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointer_down(kMouse, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        pointer_up(kMouse, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        pointer_move(kMouse, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
      break;
    // Finger positions are fractions of the window.
    case SDL_FINGERDOWN: pointer_down(e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * screen_); break;
    case SDL_FINGERMOTION: pointer_move(e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * screen_); break;
    case SDL_FINGERUP: pointer_up(e.tfinger.fingerId, glm::vec2(e.tfinger.x, e.tfinger.y) * screen_); break;
    case SDL_KEYDOWN:
      // Key repeats are skipped, so holding a key down clicks its button once.
      if (!e.key.repeat) hotkey(SDL_GetKeyName(e.key.keysym.sym));
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports the opposite sign; negating it keeps forward positive.
      if (e.wheel.which != SDL_TOUCH_MOUSEID && !mouse_blocked_)
        wheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;
    case SDL_WINDOWEVENT:
      // The button-up of a pointer may never come once the window has lost the focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        for (const Pointer& p : pointers_) pointer_up(p.id, glm::vec2(-1.0f));
      break;
    default: break;
  }
}

std::vector<UiLayout::Element> UiSystem::layout() const {
  return UiLayout::build(engine_, screen_, [this](const SceneObject& o) { return held(o); });
}

std::optional<UiRect> UiSystem::rect_of(const SceneObject& o) const {
  const auto ui = layout();
  if (const auto* e = element_of(&o, ui)) return e->rect;
  return std::nullopt;
}

bool UiSystem::free_at(glm::vec2 at) const { return !hit_anything(at, layout()); }

bool UiSystem::held(const SceneObject& o) const {
  // Only moves of a Button's pointer change `over`, so a button stops counting as held when the
  // pointer slides off, while an AxisButton or Joystick counts until release.
  for (const Pointer& p : pointers_) {
    const Component* c = p.control.get();
    if (c && &c->object() == &o && p.over) return true;
  }
  return false;
}

void UiSystem::sample_input() {
  if (window_) screen_ = glm::vec2(window_->size());
  // The queue is moved out before the loop, so an event queued by a click handler waits for the
  // next frame and cannot disturb the iteration.
  auto events = std::move(queue_);
  queue_.clear();
  for (const Event& e : events) {
    const auto ui = layout();  // afresh: the event before may have opened or closed a panel
    switch (e.kind) {
      case Kind::Down: down(e, ui); break;
      case Kind::Move: move(e, ui); break;
      case Kind::Up: up(e, ui); break;
      case Kind::Hotkey: press_hotkey(e.key, ui); break;
      case Kind::Wheel: gesture_.z += e.at.x * kWheelNotch; break;
    }
  }
  // Read once after all events, so several moves in one frame count as a single travel, and fed
  // straight after, so that travel reaches the axes in the same frame.
  read_gestures();
  feed_gestures();
}

void UiSystem::read_gestures() {
  std::vector<Pointer*> free;
  for (Pointer& p : pointers_)
    if (p.free) free.push_back(&p);
  if (free.size() == 1) {
    drag_by(free[0]->at - free[0]->seen);
    spread_ = 0.0f;
  } else if (free.size() >= 2) {
    const float spread = glm::length(free[0]->at - free[1]->at);
    // A spread going from 100 to 200 adds log2(2) * 0.5 = 0.5 s, and going back takes the same
    // away. The first frame with two pointers only records their spread.
    if (spread_ > 0.0f && spread > 0.0f) gesture_.z += std::log2(spread / spread_) * kPinchDoubling;
    spread_ = spread;
  } else {
    spread_ = 0.0f;
  }
  // Updated during a pinch too, so when one finger lifts, the other's drag starts from where it is
  // now and the view does not jump.
  for (Pointer* p : free) p->seen = p->at;
}

void UiSystem::drag_by(glm::vec2 travel) {
  // Both directions are divided by the height, so equal travel counts equally: 360 units on a
  // 720-high screen are 0.5 s. The max avoids dividing by a zero height.
  const glm::vec2 d = travel / std::max(screen_.y, 1.0f);
  gesture_.x -= d.x;
  gesture_.y += d.y;
}

void UiSystem::feed_gestures() {
  const std::string* names[] = {&gesture_axes_.turn, &gesture_axes_.raise, &gesture_axes_.zoom};
  const float dt = engine_.time().delta();
  for (int i = 0; i < 3; ++i) {
    float& left = gesture_[i];
    if (names[i]->empty() || dt <= 0.0f) {  // nobody listens, or the game stands still
      left = 0.0f;
      continue;
    }
    // With 0.05 s left and frames of 0.02 s, the axis reads 1, 1, then 0.5, and the balance goes
    // 0.03, 0.01, 0.
    const float value = std::clamp(left / dt, -1.0f, 1.0f);
    left -= value * dt;
    if (std::abs(left) < 1e-6f) left = 0.0f;
    // Written at zero as well, which brings the axis back to rest once the gesture is used up.
    engine_.input().set_axis(kGestureSource, *names[i], value);
  }
}

void UiSystem::scene_loaded() {
  for (Pointer& p : pointers_) let_go(p);
  pointers_.clear();
}

UiSystem::Pointer* UiSystem::find(std::int64_t id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

std::pair<Component*, const UiLayout::Element*> UiSystem::control_at(glm::vec2 at,
                                                                     const std::vector<UiLayout::Element>& ui) const {
  const UiLayout::Element* hit = nullptr;
  // The layout is in drawing order, so the search runs backwards and stops at the topmost tap
  // target; nothing beneath it is considered.
  for (auto it = ui.rbegin(); it != ui.rend() && !hit; ++it)
    if (it->tap_target() && it->rect.contains(at)) hit = &*it;
  if (!hit) return {nullptr, nullptr};
  // Climbs from the hit object so that a press on a picture inside a button finds the button. The
  // Canvas test comes last, so a control on the canvas object itself still counts.
  for (SceneObject* o = hit->object; o; o = o->parent()) {
    const UiLayout::Element* e = element_of(o, ui);
    if (const Button* b = o->get_component<Button>(); b && !b->destroyed()) {
      // A button that ignores taps still takes them, so nothing under it is pressed by mistake.
      if (!e || !UiLayout::clickable(*e)) return {nullptr, nullptr};
      return {e->button, e};
    }
    if (e && e->axis_button) return {e->axis_button, e};
    if (e && e->joystick) return {e->joystick, e};
    if (o->get_component<Canvas>()) break;
  }
  return {nullptr, nullptr};
}

void UiSystem::down(const Event& ev, const std::vector<UiLayout::Element>& ui) {
  if (ev.id == kMouse && mouse_blocked_) return;
  if (Pointer* old = find(ev.id)) {  // its up was lost: the new press replaces it
    let_go(*old);
    std::erase_if(pointers_, [&](const Pointer& p) { return p.id == ev.id; });
  }
  Pointer p;
  p.id = ev.id;
  p.at = ev.at;
  const auto [control, element] = control_at(ev.at, ui);
  // A press on a panel's back or on a button that ignores taps is neither a control nor free: the
  // pointer is tracked but moves nothing.
  p.free = !control && !hit_anything(ev.at, ui);
  p.seen = ev.at;
  if (control) {
    p.control = Ref<Component>(control);
    // Centre and scale are fixed at the press, so the whole drag is measured from one point. At
    // scale 2, a pointer 60 units right of the centre gives the joystick 30.
    p.centre = element->rect.center();
    p.scale = element->scale > 0.0f ? element->scale : 1.0f;
    if (auto* ab = dynamic_cast<AxisButton*>(control)) ab->press();
    if (auto* js = dynamic_cast<Joystick*>(control)) js->drag((ev.at - p.centre) / p.scale);
  }
  pointers_.push_back(std::move(p));
}

void UiSystem::move(const Event& ev, const std::vector<UiLayout::Element>& ui) {
  Pointer* p = find(ev.id);
  if (!p) return;
  p->at = ev.at;
  Component* c = p->control.get();
  if (auto* js = dynamic_cast<Joystick*>(c)) js->drag((ev.at - p->centre) / p->scale);
  // Compared with the button first pressed: sliding onto another button does not transfer the
  // hold, and sliding back restores it.
  if (dynamic_cast<Button*>(c)) p->over = control_at(ev.at, ui).first == c;
}

void UiSystem::up(const Event& ev, const std::vector<UiLayout::Element>& ui) {
  Pointer* p = find(ev.id);
  if (!p) return;
  // Taken out of the list before any click, because a handler may change pointers_ and leave `p`
  // dangling.
  Pointer done = std::move(*p);
  std::erase_if(pointers_, [&](const Pointer& q) { return q.id == ev.id; });
  // A drag's last stretch, or the whole of one that began in this frame, never reaches the
  // frame's reading of the gestures: it counts here, when no other finger is on the free screen
  // (with one, it was a pinch).
  if (done.free && std::none_of(pointers_.begin(), pointers_.end(), [](const Pointer& q) { return q.free; }))
    drag_by(ev.at - done.seen);
  Component* c = done.control.get();
  if (auto* b = dynamic_cast<Button*>(c)) {
    // Tested afresh at the release position instead of trusting `over`, since a release can arrive
    // without a move before it.
    if (control_at(ev.at, ui).first == b) b->click();
    return;
  }
  let_go(done);
}

void UiSystem::let_go(Pointer& p) {
  // A pointer without a control passes through, as casting null gives null. The reset at the end
  // makes a second call do nothing.
  Component* c = p.control.get();
  if (auto* ab = dynamic_cast<AxisButton*>(c)) ab->release();
  if (auto* js = dynamic_cast<Joystick*>(c)) js->release();
  p.control.reset();
}

void UiSystem::press_hotkey(const std::string& key, const std::vector<UiLayout::Element>& ui) {
  if (key.empty()) return;
  // Searched from the top down. Unlike a pointer press, a button that ignores taps does not stop
  // the search, so one drawn below it with the same key can still be pressed.
  for (auto it = ui.rbegin(); it != ui.rend(); ++it)
    if (it->button && has_hotkey(it->button->hotkey, key) && UiLayout::clickable(*it)) {
      // Returning at once gives one click per key press and keeps the loop from reading elements
      // after the handler has run.
      it->button->click();
      return;
    }
}

}  // namespace gw
