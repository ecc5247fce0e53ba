/*
 * Registers the mesh component's fields with their hints, and reports a mesh name that matches no
 * built-in shape when the scene is checked.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"

namespace gw {

// Uses the same parse as mesh_kind(), so the empty name is reported too.
void MeshRenderer::check(SceneCheck& out) const {
  if (!mesh_kind()) out.problem(*this, "unknown mesh \"" + mesh + "\" (box, cylinder, cone, sphere or plane)");
}

GW_COMPONENT(MeshRenderer, [](TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh).hint("box, cylinder, cone, sphere or plane");
  t.field("color", &MeshRenderer::color).hint("linear RGB 0..1");
  t.field("texture", &MeshRenderer::texture).hint("texture name; empty for the plain colour");
  t.field("visible", &MeshRenderer::visible);
});

}  // namespace gw
