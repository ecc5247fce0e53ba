/*
 * Works out a part's whole world matrix from the present positions of two mounts, at the start and
 * again after each frame. Nothing is carried from one frame to the next except the part's own X
 * and Z scale, which is read back and used again.
 */
#include "platform/anim/strut.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {
namespace {

constexpr float kTooClose = 1e-4f;  // m: mounts closer than this give no direction

// The rotation that turns +Y onto the unit vector `dir`.
glm::quat y_onto(const glm::vec3& dir) {
  const glm::vec3 y{0.0f, 1.0f, 0.0f};
  const float c = glm::clamp(glm::dot(y, dir), -1.0f, 1.0f);
  const glm::vec3 axis = glm::cross(y, dir);
  const float s = glm::length(axis);
  // The cross product vanishes both when `dir` is +Y and when it is -Y; the sign of the cosine
  // tells them apart, and -Y gets a half turn about X.
  if (s < 1e-6f)
    return c > 0.0f ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : glm::angleAxis(glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
  return glm::angleAxis(std::atan2(s, c), axis / s);
}

}  // namespace

float Strut::span() const {
  const SceneObject* a = from.get();
  const SceneObject* b = to.get();
  if (!a || !b) return 0.0f;
  return glm::distance(a->transform().world_position(), b->transform().world_position());
}

void Strut::lay() {
  SceneObject* p = part.get();
  const SceneObject* a = from.get();
  const SceneObject* b = to.get();
  if (!p || !a || !b) return;
  const glm::vec3 start = a->transform().world_position();
  const glm::vec3 along = b->transform().world_position() - start;
  const float d = glm::length(along);
  if (d < kTooClose) return;
  const glm::vec3 dir = along / d;
  // With mounts 2 m apart and a length of 1.6, the part's middle lies 0.8 m from `from` and its
  // end stops 0.4 m short of `to`.
  const float l = length > 0.0f ? length : d;
  Transform& t = p->transform();
  const glm::vec3 own = t.local_scale();  // the thickness the scene gave
  glm::mat4 world = glm::translate(glm::mat4(1.0f), start + dir * (0.5f * l)) * glm::mat4_cast(y_onto(dir));
  // The scale is multiplied in last, so it acts along the part's own axes before the turn. Using l
  // as the Y scale fits a shape one unit long, centred on its origin.
  world = glm::scale(world, glm::vec3(own.x, l, own.z));
  t.set_from_world_matrix(world);
}

void Strut::check(SceneCheck& out) const {
  if (length < 0.0f) out.problem(*this, "length is negative");
}

GW_COMPONENT(Strut, [](TypeBuilder<Strut>& t) {
  t.field("part", &Strut::part);
  t.field("from", &Strut::from);
  t.field("to", &Strut::to);
  t.field("length", &Strut::length).hint("m; 0: the whole distance");
});

}  // namespace gw
