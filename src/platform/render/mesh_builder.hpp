#pragma once
// The handful of shapes the game is built from, made in code once at start-up.
//
// Every shape is unit size, centred on its object: box 1 x 1 x 1; cylinder and cone of radius
// 0.5 and height 1 along Y (the cone's tip up); sphere of radius 0.5; plane 1 x 1 on XZ facing
// +Y. Scale the object to size it. Faces are flat (each triangle has its own outward normal):
// the low-poly look of the game, and no smoothing groups to get wrong.
//
// Triangles are listed three vertices each, with cross(b - a, c - a) pointing along the outward
// normal.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace gw {

enum class MeshKind { Box, Cylinder, Cone, Sphere, Plane };

class MeshBuilder {
public:
  struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;  // unit length
  };

  static constexpr std::array<MeshKind, 5> kAll = {MeshKind::Box, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Sphere,
                                                   MeshKind::Plane};
  static constexpr int kRoundSegments = 16;  // around cylinders, cones and the sphere
  static constexpr int kSphereRings = 8;     // pole to pole
  // Round things seen small (far away, in the shadow map or on the minimap) are drawn with this
  // many segments, the sphere with half as many rings: the same outline to within a pixel or
  // two, for a third of the vertices.
  static constexpr int kCoarseSegments = 8;

  // `segments` around the round shapes (at least 3; the sphere has half as many rings, at least
  // 2); the box and the plane are the same at any.
  static std::vector<Vertex> build(MeshKind kind, int segments = kRoundSegments);
  // "box", "cylinder", "cone", "sphere", "plane"; none for anything else.
  static std::optional<MeshKind> parse(std::string_view name);
  static const char* name(MeshKind kind);
};

}  // namespace gw
