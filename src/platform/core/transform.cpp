/*
 * Keeps an object's local pose and works out its world pose on demand. Changes call moved, which
 * marks the cached world values of the object and everything below as stale; the next read
 * refreshes them, parents first. Rotation is held both as Euler degrees and as a quaternion, and
 * the setters here always rebuild the quaternion from the angles so that the two agree.
 */
#include "platform/core/transform.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.hpp"

namespace gw {

// fmod keeps the sign of its input: -90 stays -90 and becomes 270, while 725 becomes 5.
float Transform::wrap360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;  // a tiny negative input rounds up to exactly 360
  return r;
}

void Transform::set_local_euler(const glm::vec3& d) {
  euler_ = {wrap360(d.x), wrap360(d.y), wrap360(d.z)};
  rotation_ = euler_to_quat(euler_);
  moved();
}

void Transform::moved() {
  // Stopping early relies on refresh bringing all parents up to date first, so a stale object
  // never has a fresh one below it.
  if (stale_) return;  // and so is everything below
  stale_ = true;
  for (const auto& c : owner_->children()) c->transform().moved();
}

void Transform::refresh() const {
  const SceneObject* p = owner_->parent();
  if (p) {
    const Transform& pt = p->transform();
    world_ = pt.world_matrix() * local_matrix();
    // Composed from quaternions rather than taken from the matrix, so scale does not enter into
    // it.
    world_rotation_ = pt.world_rotation() * rotation_;
  } else {
    world_ = local_matrix();
    world_rotation_ = rotation_;
  }
  stale_ = false;
}

glm::quat Transform::euler_to_quat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // Turns a vector about z first, then x, then y; quat_to_euler undoes exactly this order.
  return qy * qx * qz;
}

// x comes out within 90 degrees of level, so other angles may return for the same rotation: (100,
// 0, 0) gives (80, 180, 180), and an x of -30 reads 330.
glm::vec3 Transform::quat_to_euler(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. For R = Ry * Rx * Rz: R(1,2) = -sin x,
  // R(0,2) = sin y cos x, R(2,2) = cos y cos x, R(1,0) = cos x sin z, R(1,1) = cos x cos z.
  const float r12 = m[2][1];
  float x, y, z;
  // Beyond about 89.7 degrees cos x is nearly 0, and the atan2 arguments below would be mostly
  // rounding noise.
  if (std::abs(r12) < 0.99999f) {
    x = std::asin(-r12);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: roll folds into yaw
    x = r12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
  return {wrap360(d.x), wrap360(d.y), wrap360(d.z)};
}

glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position_);
  m *= glm::mat4_cast(rotation_);
  return glm::scale(m, scale_);
}

glm::mat4 Transform::world_matrix() const {
  if (stale_) refresh();
  return world_;
}

glm::vec3 Transform::world_position() const {
  const SceneObject* p = owner_->parent();
  // Needs only the parent's matrix, so this object's own cache can stay stale.
  return p ? glm::vec3(p->transform().world_matrix() * glm::vec4(position_, 1.0f)) : position_;
}

glm::quat Transform::world_rotation() const {
  if (stale_) refresh();
  return world_rotation_;
}

void Transform::set_world_position(const glm::vec3& w) {
  const SceneObject* p = owner_->parent();
  set_local_position(p ? glm::vec3(glm::inverse(p->transform().world_matrix()) * glm::vec4(w, 1.0f)) : w);
}

void Transform::set_world_rotation(const glm::quat& q) {
  const SceneObject* p = owner_->parent();
  const glm::quat local = p ? glm::inverse(p->transform().world_rotation()) * q : q;
  euler_ = quat_to_euler(local);
  rotation_ = euler_to_quat(euler_);
  moved();
}

glm::vec3 Transform::forward() const { return glm::normalize(world_rotation() * glm::vec3(0, 0, 1)); }
glm::vec3 Transform::right() const { return glm::normalize(world_rotation() * glm::vec3(1, 0, 0)); }
glm::vec3 Transform::up() const { return glm::normalize(world_rotation() * glm::vec3(0, 1, 0)); }

// Splits the matrix into position, rotation and scale relative to the current parent, so
// set_parent must link the new parent first.
void Transform::set_from_world_matrix(const glm::mat4& world) {
  const SceneObject* p = owner_->parent();
  const glm::mat4 local = p ? glm::inverse(p->transform().world_matrix()) * world : world;
  const glm::vec3 ax = local[0], ay = local[1], az = local[2];
  position_ = glm::vec3(local[3]);
  // The first three columns are the rotated axes times their scale, so their lengths give the
  // scale without its sign.
  glm::vec3 s{glm::length(ax), glm::length(ay), glm::length(az)};
  // A negative determinant means mirroring, which no rotation can express, so the flip is put on
  // x. A scale of (1, -2, 1) returns as (-1, 2, 1) with a half turn about z: the same matrix in
  // other numbers.
  if (glm::determinant(glm::mat3(local)) < 0) s.x = -s.x;
  const glm::mat3 rot(ax / s.x, ay / s.y, az / s.z);
  scale_ = s;
  euler_ = quat_to_euler(glm::quat_cast(rot));
  rotation_ = euler_to_quat(euler_);
  moved();
}

}  // namespace gw
