/*
 * Counts the pointers holding the button and sets or clears one input source as the count leaves
 * or returns to zero. press() builds the source name, and release_all() clears by that stored
 * name.
 */
#include "platform/ui/axis_button.hpp"

#include <cstdio>

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"

namespace gw {

void AxisButton::on_create() { input().declare_axis(axis); }

void AxisButton::press() {
  if (!is_active_and_enabled() || axis.empty()) return;
  if (holds_++ > 0) return;
  // The address keeps two buttons of the same path (siblings of one name) apart.
  char id[32];
  std::snprintf(id, sizeof id, " #%p", static_cast<const void*>(this));
  source_ = "button " + object().path() + id;
  input().set_axis(source_, axis, value);
}

void AxisButton::release() {
  // A pointer let go after release_all() finds zero here, so the count cannot go negative.
  if (holds_ == 0) return;
  if (--holds_ == 0) release_all();
}

void AxisButton::release_all() {
  holds_ = 0;
  if (!source_.empty()) input().clear_source(source_);
  source_.clear();
}

GW_COMPONENT(AxisButton, [](TypeBuilder<AxisButton>& t) {
  t.field("axis", &AxisButton::axis).hint("named Input axis");
  t.field("value", &AxisButton::value).hint("-1..1 while held");
});

}  // namespace gw
