#pragma once
// Taps, clicks and holds on the UI: the mouse and every finger of a touch screen are pointers;
// each goes down on the element drawn on top where it lands (see UiLayout) and keeps that
// element until it lets go.
//   - A Button is pressed when a pointer goes down and comes back up on it (its handler runs
//     then); it looks pressed while held. One that ignores taps still stops them.
//   - An AxisButton holds its axis while any pointer holds it.
//   - A Joystick follows its pointer from the joystick's centre.
//   - A hotkey (Button::hotkey) presses the topmost shown button that has it.
//   - Pointers that go down where there is no control are camera gestures (see below).
// Pointer events are queued and acted on at the input step of the next frame, before the axes
// are folded, so a frame sees the same taps whether they came from SDL or from a test.
//
// Camera gestures. Once the game names the axes (set_camera_gesture_axes), the free part of the
// screen moves the view: one pointer's drag turns it (a drag to the right moves the scene to the
// right: the turn axis reads negative) and raises or lowers it (a drag downwards raises the view:
// the raise axis reads positive); two pointers' pinch, their spread widening, brings it nearer
// (the zoom axis reads positive), and so does the mouse wheel turned forward. Every finger is
// its own pointer, so a drag works while other fingers hold the driving or arm controls.
//
// The axes take each gesture as a rate, like a held key: a drag of one screen height is one
// second at full deflection, a pinch that doubles the spread half a second, a wheel notch 0.15 s.
// What a frame cannot deliver at full deflection waits for the frames after it, so the whole
// gesture arrives and the camera's own speeds and limits stay the ones its keys have. A drag
// counts whole even when it goes down and up between two frames (a flick on a slow frame).
//
// As an EngineSystem it needs no window: a test sets the screen size and sends pointers at
// screen positions. attach() takes a window's mouse, touch and key events and its size.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"
#include "platform/ui/ui_layout.hpp"

union SDL_Event;

namespace gw {

class Component;
class Window;

class UiSystem : public EngineSystem {
public:
  static constexpr std::int64_t kMouse = -1;  // the mouse's pointer id; fingers use SDL's finger ids

  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The engine whose screen this is (what the UI renderer and its inspector draw).
  Engine& engine() const { return engine_; }

  // Takes pointer and key events from the window, and its size at every frame. The window must
  // outlive this system.
  void attach(Window& window);
  void set_screen_size(glm::vec2 size) { screen_ = size; }  // screen units; 1280x720 until set
  glm::vec2 screen_size() const { return screen_; }

  // ---- Pointers, in screen units (queued until the next frame's input step) ----
  void pointer_down(std::int64_t id, glm::vec2 at);
  void pointer_move(std::int64_t id, glm::vec2 at);
  void pointer_up(std::int64_t id, glm::vec2 at);
  void tap(glm::vec2 at, std::int64_t id = kMouse);  // down and up at one spot: a click
  void hotkey(std::string key_name);
  void wheel(float notches);  // forward (away from the player) positive

  struct CameraGestureAxes {
    std::string turn, raise, zoom;  // empty: that gesture feeds nothing
  };
  void set_camera_gesture_axes(CameraGestureAxes axes);
  static constexpr const char* kGestureSource = "camera gestures";
  // While set, the mouse belongs to a debugging overlay and the game's UI ignores it.
  void set_mouse_blocked(bool blocked) { mouse_blocked_ = blocked; }

  void handle_event(const SDL_Event& e);

  // ---- The UI as it is now ----
  std::vector<UiLayout::Element> layout() const;
  // Where the object is drawn now; none when it is not part of the shown UI.
  std::optional<UiRect> rect_of(const SceneObject& o) const;
  bool held(const SceneObject& o) const;  // a pointer holds it down
  // The Button, AxisButton or Joystick that a pointer going down at `at` would take; null for a
  // miss, or where a button that ignores taps is on top.
  Component* control_at(glm::vec2 at) const { return control_at(at, layout()).first; }
  // Nothing there takes taps: a pointer going down at `at` is a camera gesture.
  bool free_at(glm::vec2 at) const;
  std::size_t pointers_down() const { return pointers_.size(); }

  // ---- EngineSystem ----
  void sample_input() override;
  void scene_loaded() override;  // every pointer lets go: its element is gone

private:
  enum class Kind { Down, Move, Up, Hotkey, Wheel };
  struct Event {
    Kind kind;
    std::int64_t id = 0;
    glm::vec2 at{0.0f};
    std::string key;
  };
  struct Pointer {
    std::int64_t id = 0;
    glm::vec2 at{0.0f};
    Ref<Component> control;  // the Button, AxisButton or Joystick it went down on; empty: none
    glm::vec2 centre{0.0f};  // a joystick's centre, screen units
    float scale = 1.0f;      // its canvas's screen units per reference pixel
    bool over = true;        // a button's pointer is still over its button
    bool free = false;       // went down on no control: a camera gesture
    glm::vec2 seen{0.0f};    // where the gesture last counted it
  };

  void down(const Event& e, const std::vector<UiLayout::Element>& ui);
  void move(const Event& e, const std::vector<UiLayout::Element>& ui);
  void up(const Event& e, const std::vector<UiLayout::Element>& ui);
  void press_hotkey(const std::string& key, const std::vector<UiLayout::Element>& ui);
  // The control that takes a pointer at `at`: the first Button, AxisButton or Joystick on the
  // topmost tap target there or its parents, with that element's layout. None: a miss, or blocked.
  std::pair<Component*, const UiLayout::Element*> control_at(glm::vec2 at,
                                                             const std::vector<UiLayout::Element>& ui) const;
  Pointer* find(std::int64_t id);
  void let_go(Pointer& p);
  void read_gestures();            // the free pointers' motion since the last frame into gesture_
  void drag_by(glm::vec2 travel);  // one pointer's drag across the free screen into gesture_
  void feed_gestures();            // gesture_ into the named axes, at most full deflection a frame

  Engine& engine_;
  Window* window_ = nullptr;
  int listener_ = 0;
  glm::vec2 screen_{1280.0f, 720.0f};
  std::vector<Event> queue_;
  std::vector<Pointer> pointers_;
  bool mouse_blocked_ = false;
  CameraGestureAxes gesture_axes_;
  glm::vec3 gesture_{0.0f};  // turn, raise, zoom still to deliver, in seconds at full deflection
  float spread_ = 0.0f;      // the two pinching pointers' distance at the last look; 0: no pinch
};

}  // namespace gw
