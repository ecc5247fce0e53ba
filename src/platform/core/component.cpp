/*
 * Passes a component's requests to the engine that holds its object: services, sequences, delayed
 * calls and tweens go to the engine's own managers, while named operations are looked up in the
 * type's description. It also keeps on_enable and on_disable in step with the enabled flag through
 * was_live_, which the engine updates as well when an object's activity changes.
 */
#include "platform/core/component.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/physics_world.hpp"

namespace gw {

Transform& Component::transform() const { return object_->transform(); }

const std::string& Component::type_name() const { return type_->name; }

Engine& Component::engine() const { return object_->engine(); }
Input& Component::input() const { return engine().input(); }
GameTime& Component::time() const { return engine().time(); }
PhysicsWorld* Component::physics() const { return engine().service<PhysicsWorld>(); }

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before creation only the flag changes; the engine calls on_enable after on_create if the
  // component is enabled by then.
  if (!created_) return;
  const bool live = is_active_and_enabled();
  // Under an inactive object the component is not live whichever way the flag goes, so no callback
  // is due.
  if (live == was_live_) return;
  // Recorded before the callback, so a set_enabled() made inside it compares against the new
  // state.
  was_live_ = live;
  if (live) on_enable();
  else on_disable();
}

// Sequences, delayed calls and tweens belong to the engine whose scene holds the object; a
// component out of every scene (destroyed, or not yet placed) has none, and asking for one
// does nothing.
void Component::start_sequence(Sequence seq) {
  if (!destroyed_ && object_ && object_->in_scene()) engine().sequencer().start(*this, std::move(seq));
}

void Component::stop_sequences() {
  if (!destroyed_ && object_ && object_->in_scene()) engine().sequencer().stop_all(*this);
}

void Component::invoke(std::string_view method, float delay) {
  if (destroyed_ || !object_ || !object_->in_scene()) return;
  Engine& e = engine();
  // Due in game time: asked at 10 s with a delay of 2, it falls due at 12. The interval of -1
  // cannot come from invoke_repeating, which floors its own at 0.
  e.invoker().schedule(*this, method, e.time().game_time() + delay, -1.0);
}

void Component::invoke_repeating(std::string_view method, float delay, float interval) {
  if (destroyed_ || !object_ || !object_->in_scene()) return;
  Engine& e = engine();
  e.invoker().schedule(*this, method, e.time().game_time() + delay, std::max(0.0f, interval));
}

void Component::cancel_invoke(std::string_view method) {
  if (!destroyed_ && object_ && object_->in_scene()) engine().invoker().cancel(*this, method);
}

bool Component::is_invoking(std::string_view method) const {
  return !destroyed_ && object_ && object_->in_scene() && engine().invoker().pending(*this, method);
}

bool Component::call(std::string_view method, int argument) {
  const MethodInfo* m = type_->method(method);
  if (!m) {
    // The message needs the object's path, so a component must be attached before an unknown name
    // is tried.
    log::write("no operation \"" + std::string(method) + "\" on " + type_->name + " of " + object_->path());
    return false;
  }
  m->call(*this, argument);
  return true;
}

void Component::tween_local_position(SceneObject& target, glm::vec3 to, float s, std::function<void()> done) {
  if (!destroyed_ && object_ && object_->in_scene())
    engine().tweener().start(*this, target, Tweener::Property::LocalPosition, to, s, std::move(done));
}

void Component::tween_local_euler(SceneObject& target, glm::vec3 to, float s, std::function<void()> done) {
  if (!destroyed_ && object_ && object_->in_scene())
    engine().tweener().start(*this, target, Tweener::Property::LocalEuler, to, s, std::move(done));
}

void Component::tween_local_scale(SceneObject& target, glm::vec3 to, float s, std::function<void()> done) {
  if (!destroyed_ && object_ && object_->in_scene())
    engine().tweener().start(*this, target, Tweener::Property::LocalScale, to, s, std::move(done));
}

}  // namespace gw
