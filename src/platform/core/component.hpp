#pragma once
// The base of every behaviour attached to a scene object.
//
// The engine calls these in the order written down at Engine::frame(). Constructors stay
// trivial: references are set only after the scene file is read, so work starts in on_create
// (once, when the object is first active) or on_start (once, before the component's first frame,
// after every object of the scene exists).
//
// A component's services come from the engine whose scene holds its object: engine(), input(),
// time(), physics(), service<T>(). They are there from on_create on, while the object is in a
// scene (every callback runs only then).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace gw {

class Collider;
class Engine;
class GameTime;
class Input;
class PhysicsWorld;
class SceneObject;
class Sequence;
class Transform;
struct TypeInfo;
class SceneCheck;

enum class Easing { Linear, InOutQuad, OutQuad, InQuad };

class Component : public std::enable_shared_from_this<Component> {
public:
  // Callbacks that cost something per step when a type overrides them; worked out per type at
  // compile time (see callbacks_of in type_info.hpp), so a component without them costs nothing.
  enum Callback : std::uint32_t { kPhysicsStep = 1, kFrame = 2, kAfterFrame = 4, kUiDraw = 8 };

  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void on_create() {}
  virtual void on_start() {}
  virtual void on_enable() {}   // the component becomes active and enabled
  virtual void on_disable() {}  // the component stops being active and enabled
  virtual void on_physics_step() {}
  virtual void on_frame() {}
  virtual void on_after_frame() {}
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_ui_draw() {}
  virtual void on_destroy() {}
  // Structural needs beyond the reference fields (children, components on referenced objects),
  // reported by the scene checker.
  virtual void check(SceneCheck& /*out*/) const {}

  SceneObject& object() const { return *object_; }
  Transform& transform() const;

  // ---- Services of the engine whose scene holds this component's object ----
  Engine& engine() const;
  Input& input() const;
  GameTime& time() const;
  PhysicsWorld* physics() const;  // null when the engine has no physics world
  template <class T>
  T* service() const;  // the engine's one object of type T, or null

  const TypeInfo& type() const { return *type_; }
  const std::string& type_name() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Active in the scene and enabled: the state in which callbacks run.
  bool is_active_and_enabled() const;
  bool started() const { return started_; }
  bool created() const { return created_; }
  bool destroyed() const { return destroyed_; }

  // ---- Timed sequences (they end when this object is turned off or destroyed) ----
  void start_sequence(Sequence seq);
  void stop_sequences();

  // ---- Delayed calls of this component's named operations ----
  void invoke(std::string_view method, float delay_seconds);
  void invoke_repeating(std::string_view method, float delay_seconds, float interval_seconds);
  void cancel_invoke(std::string_view method = {});  // empty: every delayed call of this component
  bool is_invoking(std::string_view method = {}) const;
  // Calls a named operation now (button handlers, delayed calls); false if there is none.
  bool call(std::string_view method, int argument = 0);

  // ---- Tweens (game time). The callback is dropped if this component is gone by then. ----
  void tween_local_position(SceneObject& target, glm::vec3 to, float seconds, std::function<void()> done = {});
  void tween_local_euler(SceneObject& target, glm::vec3 to, float seconds, std::function<void()> done = {});
  void tween_local_scale(SceneObject& target, glm::vec3 to, float seconds, std::function<void()> done = {});

private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool was_live_ = false;  // last state told through on_enable / on_disable
  std::uint32_t callbacks_ = 0;
};

}  // namespace gw
