/*
 * Places every plate from one number, the signed distance travelled, rather than nudging plates
 * from where they were. After each frame the object's movement along its forward is added to that
 * number, and the position and pitch functions turn it into a pose for each plate. Both functions
 * must divide the loop into the same four stretches, or plates would tilt wrongly at the joints.
 */
#include "platform/anim/tread_belt.hpp"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

// A run of 3.25 and a radius of 0.46 give 6.5 + 2.89, about 9.39 m.
float TreadBelt::loop_length() const { return 2.0f * run + 2.0f * glm::pi<float>() * radius; }

// The loop in four stretches, each `s` measured from its start: the top run back to front, the
// front end down, the bottom run front to back, the back end up.
glm::vec3 TreadBelt::point_at(float s) const {
  const float half_turn = glm::pi<float>() * radius;
  const float p = loop_length();
  s = std::fmod(s, p);
  // fmod keeps the sign, so backward travel needs this: on a 9.39 m loop, -1 becomes 8.39.
  if (s < 0.0f) s += p;
  const float h = 0.5f * run;
  if (s < run) return centre + glm::vec3(0.0f, radius, s - h);
  s -= run;
  if (s < half_turn) {
    const float a = s / radius;
    return centre + glm::vec3(0.0f, radius * std::cos(a), h + radius * std::sin(a));
  }
  s -= half_turn;
  if (s < run) return centre + glm::vec3(0.0f, -radius, h - s);
  s -= run;
  // Starting from pi puts the back end's first point at the bottom; at two pi it meets the start
  // of the top run.
  const float a = glm::pi<float>() + s / radius;
  return centre + glm::vec3(0.0f, radius * std::cos(a), -h + radius * std::sin(a));
}

float TreadBelt::pitch_at(float s) const {
  const float half_turn = glm::pi<float>() * radius;
  const float p = loop_length();
  s = std::fmod(s, p);
  if (s < 0.0f) s += p;
  if (s < run) return 0.0f;
  s -= run;
  if (s < half_turn) return glm::degrees(s / radius);
  s -= half_turn;
  if (s < run) return 180.0f;
  s -= run;
  return 180.0f + glm::degrees(s / radius);
}

void TreadBelt::lay() {
  SceneObject* holder = links.get();
  // A radius of 0 would be divided by on the round ends.
  if (!holder || radius <= 0.0f || run < 0.0f) return;
  const auto& plates = holder->children();
  if (plates.empty()) return;
  // Because positions wrap, the last plate is also one gap from the first.
  const float gap = loop_length() / static_cast<float>(plates.size());
  float s = travelled;
  for (const auto& plate : plates) {
    Transform& t = plate->transform();
    const glm::vec3 at = point_at(s);
    t.set_local_position({t.local_position().x, at.y, at.z});
    t.set_local_euler({pitch_at(s), 0.0f, 0.0f});
    s += gap;
  }
}

void TreadBelt::on_start() {
  // Without this, the first frame would measure movement from the world origin.
  last_ = transform().world_position();
  lay();
}

void TreadBelt::on_after_frame() {
  const glm::vec3 now = transform().world_position();
  const glm::vec3 moved = now - last_;
  // Stored before the jump test, so a jump is not measured again next frame.
  last_ = now;
  if (glm::length(moved) > kMaxStep) return;
  // Sideways movement adds nothing, and reversing gives a negative distance.
  const float d = glm::dot(moved, transform().forward());
  if (d == 0.0f) return;
  travelled += d;
  lay();
}

void TreadBelt::check(SceneCheck& out) const {
  if (radius <= 0.0f) out.problem(*this, "radius must be above 0");
  if (run < 0.0f) out.problem(*this, "run is negative");
  if (const SceneObject* l = links.get(); l && l->children().empty()) out.problem(*this, "links has no plates");
}

GW_COMPONENT(TreadBelt, [](TypeBuilder<TreadBelt>& t) {
  t.field("links", &TreadBelt::links).hint("the plates are its children");
  t.field("centre", &TreadBelt::centre).hint("local, the middle of the loop");
  t.field("run", &TreadBelt::run).hint("m");
  t.field("radius", &TreadBelt::radius).hint("m");
  t.field("travelled", &TreadBelt::travelled).runtime();
});

}  // namespace gw
