/*
 * Turns a finger's distance from the centre into two axis values, feeds them to the input system
 * under a source name of its own, and moves the knob along. A drag sets the state and the source;
 * a release, which also comes from switching the component off, clears both.
 */
#include "platform/ui/joystick.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/rect_transform.hpp"

namespace gw {
namespace {

// Maps a distance along one axis to -1..1 with no jump at the dead zone's edge. With radius 80 and
// dead zone 0.1, 4 px gives 0, 44 px gives (0.55 - 0.1) / 0.9 = 0.5, and 80 px or more gives 1.
// The limit of 0.95 keeps the divisor above zero.
float deflection(float along, float radius, float dead_zone) {
  const float v = std::clamp(along / std::max(radius, 1.0f), -1.0f, 1.0f);
  const float dz = std::clamp(dead_zone, 0.0f, 0.95f);
  if (std::abs(v) <= dz) return 0.0f;
  return std::copysign((std::abs(v) - dz) / (1.0f - dz), v);
}

}  // namespace

void Joystick::on_create() {
  input().declare_axis(horizontal_axis);
  input().declare_axis(vertical_axis);
}

void Joystick::drag(glm::vec2 from_centre) {
  if (!is_active_and_enabled()) return;
  // The name is made on the first drag and kept until release, which must clear the same source.
  // The address tells apart joysticks whose objects share a path.
  if (source_.empty()) {
    char id[32];
    std::snprintf(id, sizeof id, " #%p", static_cast<const void*>(this));
    source_ = "joystick " + object().path() + id;
  }
  dragged_ = true;
  // Screen y runs down and the axis up, hence the minus sign.
  value_ = {deflection(from_centre.x, radius, dead_zone), deflection(-from_centre.y, radius, dead_zone)};
  if (!horizontal_axis.empty()) input().set_axis(source_, horizontal_axis, value_.x);
  if (!vertical_axis.empty()) input().set_axis(source_, vertical_axis, value_.y);
  const float len = glm::length(from_centre);
  // The knob is held to a circle though the axes are not: at radius 80, a finger at (96, 72) is
  // 120 px out, so the knob stops at (64, 48) while the horizontal axis reads 1.
  move_knob(len > radius && len > 0.0f ? from_centre * (radius / len) : from_centre);
}

void Joystick::release() {
  dragged_ = false;
  value_ = glm::vec2(0.0f);
  // Without a drag there is no source to clear, so releasing twice is harmless.
  if (!source_.empty()) input().clear_source(source_);
  source_.clear();
  move_knob(glm::vec2(0.0f));
}

// Overwrites the knob's offset, so its resting place is offset (0, 0) from its anchor.
void Joystick::move_knob(glm::vec2 to) {
  if (SceneObject* k = knob.get())
    if (auto* rt = k->get_component<RectTransform>()) rt->set_offset(to);
}

GW_COMPONENT(Joystick, [](TypeBuilder<Joystick>& t) {
  t.field("horizontal_axis", &Joystick::horizontal_axis).hint("named Input axis, right positive");
  t.field("vertical_axis", &Joystick::vertical_axis).hint("named Input axis, up positive");
  t.field("radius", &Joystick::radius).hint("px at 1280x720 to full deflection");
  t.field("dead_zone", &Joystick::dead_zone).hint("fraction of the radius");
  t.field("knob", &Joystick::knob).optional();
});

}  // namespace gw
