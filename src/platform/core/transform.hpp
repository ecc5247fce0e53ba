#pragma once
// Position, rotation and scale of a scene object relative to its parent.
//
// Rotation is kept as the local Euler angles in degrees, exactly as last set but folded into
// [0, 360): joint limits in the vehicle scripts compare these numbers to the last digit, so they
// are never rebuilt from a quaternion unless a world rotation is written. Angles apply in the
// order Z, then X, then Y (a yaw-pitch-roll rig: Y is up).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gw {

class SceneObject;

class Transform {
public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  const glm::vec3& local_position() const { return position_; }
  void set_local_position(const glm::vec3& p) { position_ = p; }
  const glm::vec3& local_euler() const { return euler_; }
  void set_local_euler(const glm::vec3& degrees);
  const glm::vec3& local_scale() const { return scale_; }
  void set_local_scale(const glm::vec3& s) { scale_ = s; }
  glm::quat local_rotation() const { return euler_to_quat(euler_); }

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

private:
  SceneObject* owner_;
  glm::vec3 position_{0.0f};
  glm::vec3 euler_{0.0f};
  glm::vec3 scale_{1.0f};
};

}  // namespace gw
