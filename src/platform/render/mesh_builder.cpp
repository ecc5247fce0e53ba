#include "platform/render/mesh_builder.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace gw {
namespace {

using Vertex = MeshBuilder::Vertex;

// One flat triangle; its normal comes from its own winding.
void tri(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  out.push_back({a, n});
  out.push_back({b, n});
  out.push_back({c, n});
}

// A flat quad a-b-c-d, corners in order around its outward normal.
void quad(std::vector<Vertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  tri(out, a, b, c);
  tri(out, a, c, d);
}

// A point on the circle of radius 0.5 at height y; segment i of n, going from +X towards +Z.
glm::vec3 rim(int i, int n, float y, float radius = 0.5f) {
  const float a = glm::two_pi<float>() * static_cast<float>(i % n) / static_cast<float>(n);
  return {radius * std::cos(a), y, radius * std::sin(a)};
}

std::vector<Vertex> box() {
  std::vector<Vertex> v;
  const float h = 0.5f;
  // For each axis, the face on its + and - side; corners listed counter-clockwise as seen from
  // outside in the math sense that cross(b - a, c - a) points out.
  quad(v, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // +X
  quad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -X
  quad(v, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // +Y
  quad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -Y
  quad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +Z
  quad(v, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // -Z
  return v;
}

std::vector<Vertex> cylinder(int n) {
  std::vector<Vertex> v;
  const glm::vec3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  for (int i = 0; i < n; ++i) {
    const glm::vec3 b0 = rim(i, n, -0.5f), b1 = rim(i + 1, n, -0.5f);
    const glm::vec3 t0 = rim(i, n, 0.5f), t1 = rim(i + 1, n, 0.5f);
    quad(v, b0, t0, t1, b1);
    tri(v, top, t1, t0);
    tri(v, bottom, b0, b1);
  }
  return v;
}

std::vector<Vertex> cone(int n) {
  std::vector<Vertex> v;
  const glm::vec3 tip{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  for (int i = 0; i < n; ++i) {
    const glm::vec3 b0 = rim(i, n, -0.5f), b1 = rim(i + 1, n, -0.5f);
    tri(v, b0, tip, b1);
    tri(v, bottom, b0, b1);
  }
  return v;
}

std::vector<Vertex> sphere(int n, int rings) {
  std::vector<Vertex> v;
  auto point = [&](int ring, int i) {  // ring 0 is the top pole, ring `rings` the bottom one
    const float polar = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings);
    return rim(i, n, 0.5f * std::cos(polar), 0.5f * std::sin(polar));
  };
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i < n; ++i) {
      const glm::vec3 a = point(r, i), b = point(r, i + 1), c = point(r + 1, i + 1), d = point(r + 1, i);
      if (r == 0) tri(v, a, c, d);               // the top cap: a and b are both the pole
      else if (r == rings - 1) tri(v, a, b, d);  // the bottom cap: c and d are both the pole
      else quad(v, a, b, c, d);
    }
  }
  return v;
}

std::vector<Vertex> plane() {
  std::vector<Vertex> v;
  const float h = 0.5f;
  quad(v, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
  return v;
}

}  // namespace

std::vector<MeshBuilder::Vertex> MeshBuilder::build(MeshKind kind, int segments) {
  const int n = std::max(segments, 3);
  switch (kind) {
    case MeshKind::Box: return box();
    case MeshKind::Cylinder: return cylinder(n);
    case MeshKind::Cone: return cone(n);
    case MeshKind::Sphere: return sphere(n, std::max(n * kSphereRings / kRoundSegments, 2));
    case MeshKind::Plane: return plane();
  }
  return {};
}

std::optional<MeshKind> MeshBuilder::parse(std::string_view name) {
  for (MeshKind k : kAll)
    if (name == MeshBuilder::name(k)) return k;
  return std::nullopt;
}

const char* MeshBuilder::name(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return "box";
    case MeshKind::Cylinder: return "cylinder";
    case MeshKind::Cone: return "cone";
    case MeshKind::Sphere: return "sphere";
    case MeshKind::Plane: return "plane";
  }
  return "";
}

}  // namespace gw
