#pragma once
// Position, rotation and scale of a scene object relative to its parent.
//
// Rotation is kept as the local Euler angles in degrees, exactly as last set but folded into
// [0, 360): joint limits in the vehicle scripts compare these numbers to the last digit, so they
// are never rebuilt from a quaternion unless a world rotation is written. Angles apply in the
// order Z, then X, then Y (a yaw-pitch-roll rig: Y is up).
//
// The world pose is kept: it is worked out again only when it is read after this transform or
// one of its parents moved (any setter here, or a change of parent), so reading it costs a copy
// however deep the object sits. A stale transform's descendants are all stale too.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gw {

class SceneObject;

class Transform {
public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  const glm::vec3& local_position() const { return position_; }
  void set_local_position(const glm::vec3& p) {
    position_ = p;
    moved();
  }
  const glm::vec3& local_euler() const { return euler_; }
  void set_local_euler(const glm::vec3& degrees);
  const glm::vec3& local_scale() const { return scale_; }
  void set_local_scale(const glm::vec3& s) {
    scale_ = s;
    moved();
  }
  const glm::quat& local_rotation() const { return rotation_; }  // euler_to_quat(local_euler())

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;  // through every parent
  glm::vec3 world_position() const;
  glm::quat world_rotation() const;
  glm::vec3 world_euler() const { return quat_to_euler(world_rotation()); }
  void set_world_position(const glm::vec3& p);
  void set_world_rotation(const glm::quat& q);

  glm::vec3 forward() const;  // world direction of local +Z
  glm::vec3 right() const;    // world direction of local +X
  glm::vec3 up() const;       // world direction of local +Y

  // Sets the local pose so that the world pose equals `world` (used when re-parenting).
  void set_from_world_matrix(const glm::mat4& world);

  static float wrap360(float degrees);  // folds into [0, 360)
  static glm::quat euler_to_quat(const glm::vec3& degrees);
  static glm::vec3 quat_to_euler(const glm::quat& q);  // degrees, each in [0, 360)

  // This transform and every one below it work their world pose out again when next read.
  // The setters and SceneObject::set_parent call it; nothing else changes a pose.
  void moved();

private:
  void refresh() const;  // the world pose from the parent's and the local one

  SceneObject* owner_;
  glm::vec3 position_{0.0f};
  glm::vec3 euler_{0.0f};
  glm::vec3 scale_{1.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::mat4 world_{1.0f};
  mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool stale_ = true;
};

}  // namespace gw
