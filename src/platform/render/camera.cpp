/*
 * Projects a world point through the camera's pose and lens to screen units, and registers the
 * camera's fields by name.
 */
#include "platform/render/camera.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

std::optional<glm::vec2> Camera::screen_point(glm::vec3 world, glm::vec2 screen) const {
  if (screen.x <= 0.0f || screen.y <= 0.0f) return std::nullopt;
  const Transform& t = transform();
  // The renderer's view: looking along the pose's +Z with its +Y up, in a left-handed frame.
  const glm::mat4 view = glm::mat4_cast(glm::conjugate(glm::normalize(t.world_rotation()))) *
                         glm::translate(glm::mat4(1.0f), -t.world_position());
  // Keeps the near plane above zero and the far plane beyond it, so the projection stays finite.
  const float near_clip = std::max(near_plane, 0.001f);
  const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(std::clamp(fov, 1.0f, 179.0f)), screen.x / screen.y,
                                                     near_clip, std::max(far_plane, near_clip * 2.0f));
  const glm::vec4 clip = projection * view * glm::vec4(world, 1.0f);
  // In this projection w is the depth along the view, so points nearer than the near plane are
  // dropped too.
  if (clip.w <= near_clip) return std::nullopt;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // On 800 x 600, ndc (0.5, 0.5) gives (600, 150); y is flipped because the screen counts
  // downwards.
  return glm::vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
}

GW_COMPONENT(Camera, [](TypeBuilder<Camera>& t) {
  t.field("fov", &Camera::fov).hint("degrees");
  t.field("near_plane", &Camera::near_plane);
  t.field("far_plane", &Camera::far_plane);
  t.field("depth", &Camera::depth);
});

}  // namespace gw
