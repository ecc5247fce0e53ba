#include "platform/render/camera.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(Camera, [](TypeBuilder<Camera>& t) {
  t.field("fov", &Camera::fov).hint("degrees");
  t.field("near_plane", &Camera::near_plane);
  t.field("far_plane", &Camera::far_plane);
  t.field("depth", &Camera::depth);
});

}  // namespace gw
