#pragma once
// Draws one of the built-in shapes (see MeshBuilder) at its object's pose, in a flat colour.
//
//   {"name": "Crate", "position": [2, 0.5, 4], "scale": [1, 1, 2],
//    "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.8, 0.5, 0.2]}]}
//
// Drawn while the component is enabled, its object active and `visible` set. An unknown mesh
// name draws nothing; the scene checker and the log say so.

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/render/mesh_builder.hpp"

namespace gw {

class MeshRenderer : public Component {
public:
  std::string mesh = "box";  // box, cylinder, cone, sphere, plane
  glm::vec3 color{0.8f};     // linear RGB, 0..1
  std::string texture;       // texture name under assets/textures; empty: the plain colour
  bool visible = true;

  std::optional<MeshKind> mesh_kind() const { return MeshBuilder::parse(mesh); }
  void check(SceneCheck& out) const override;

private:
  friend class Renderer;
  bool unknown_mesh_logged_ = false;  // the renderer says so once per component, not every frame
};

}  // namespace gw
