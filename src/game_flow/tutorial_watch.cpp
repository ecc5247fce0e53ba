/*
 * Turns the beginning of a control's use into a message sent by name to the target's components.
 * AxisWatch finds the beginning by comparing this frame with the last through resting_, while
 * ContactWatch checks whose collider came in; both end in the shared tell().
 */
#include "game_flow/tutorial_watch.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"

void Watch::tell() const {
  if (gw::SceneObject* t = target.get()) t->send_message(method);
}

void Watch::check(gw::SceneCheck& out) const {
  // An empty name is reported alone, as looking for its handler would be pointless; an unset
  // target is not reported.
  if (method.empty()) out.problem(*this, "method is not set");
  else if (target && !target->has_handler(method))
    out.problem(*this, "no component of target handles \"" + method + "\"");
}

bool AxisWatch::moved() const {
  for (const std::string& a : axes)
    if (input().axis(a) != 0.0f) return true;
  return false;
}

void AxisWatch::on_frame() {
  const bool now = moved();
  // Holding one axis for many frames tells once. Moving a second while the first is held tells
  // nothing; all must read zero in one frame before the next call.
  if (now && resting_) tell();
  resting_ = !now;
}

void AxisWatch::check(gw::SceneCheck& out) const {
  Watch::check(out);
  if (axes.empty()) out.problem(*this, "axes is empty: nothing to watch");
}

void ContactWatch::on_trigger_enter(gw::Collider& other) {
  const gw::SceneObject* t = toucher.get();
  const gw::SceneObject& o = other.owner();
  // A part such as a child collider counts as the toucher itself; with no toucher set, no touch
  // counts.
  if (t && (&o == t || o.is_descendant_of(*t))) tell();
}

namespace {
// Each watcher registers as its own type, so the fields inherited from Watch are listed for each
// through this template.
template <class T>
void watch_fields(gw::TypeBuilder<T>& t) {
  t.field("target", &T::target);
  t.field("method", &T::method).hint("operation without arguments");
}
}  // namespace

GW_COMPONENT(AxisWatch, [](gw::TypeBuilder<AxisWatch>& t) {
  watch_fields(t);
  t.field("axes", &AxisWatch::axes).hint("Throttle, Steer, ExcvatorBody, ...");
});
GW_COMPONENT(ContactWatch, [](gw::TypeBuilder<ContactWatch>& t) {
  watch_fields(t);
  t.field("toucher", &ContactWatch::toucher);
});
GW_COMPONENT(EnableWatch, [](gw::TypeBuilder<EnableWatch>& t) { watch_fields(t); });
