// The built-in shapes: unit size as documented, closed where they should be, and every face's
// normal pointing out and agreeing with its winding (the renderer culls by winding and lights
// by normal, so either fault shows as holes or dark faces).
#include "platform/render/mesh_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace {

using gw::MeshBuilder;
using gw::MeshKind;

struct ShapeCase {
  MeshKind kind;
  glm::vec3 min, max;
  bool closed;
  float volume;  // of the ideal shape, m^3 at unit size; the faceted one is a little smaller
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << MeshBuilder::name(c.kind); }

constexpr float kPi = glm::pi<float>();

const ShapeCase kShapes[] = {
    {MeshKind::Box, glm::vec3(-0.5f), glm::vec3(0.5f), true, 1.0f},
    {MeshKind::Cylinder, glm::vec3(-0.5f), glm::vec3(0.5f), true, kPi * 0.25f},
    {MeshKind::Cone, glm::vec3(-0.5f), glm::vec3(0.5f), true, kPi * 0.25f / 3.0f},
    {MeshKind::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f), true, 4.0f / 3.0f * kPi * 0.125f},
    {MeshKind::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false, 0.0f},
};

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, HasUnitBoundsAndOutwardUnitNormalsThatMatchTheWinding) {
  const ShapeCase& c = GetParam();
  // As drawn near, and as drawn seen small (whose facets cut more off the ideal shape).
  for (const auto& [segments, volume_tolerance] :
       {std::pair{MeshBuilder::kRoundSegments, 0.08f}, std::pair{MeshBuilder::kCoarseSegments, 0.3f}}) {
    SCOPED_TRACE(std::to_string(segments) + " segments");
    const auto v = MeshBuilder::build(c.kind, segments);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u) << "triangles come three vertices each";

    glm::vec3 lo(1e9f), hi(-1e9f);
    glm::vec3 area_weighted_normal(0.0f);  // sums to zero over a closed surface
    float volume = 0.0f;                   // divergence theorem: sum of centroid.n * area / 3
    for (std::size_t i = 0; i < v.size(); i += 3) {
      const glm::vec3 a = v[i].position, b = v[i + 1].position, c3 = v[i + 2].position;
      const glm::vec3 cross = glm::cross(b - a, c3 - a);
      const float area = 0.5f * glm::length(cross);
      ASSERT_GT(area, 1e-6f) << "degenerate triangle " << i / 3;
      const glm::vec3 centroid = (a + b + c3) / 3.0f;
      for (std::size_t k = 0; k < 3; ++k) {
        const glm::vec3 n = v[i + k].normal;
        lo = glm::min(lo, v[i + k].position);
        hi = glm::max(hi, v[i + k].position);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(n, glm::normalize(cross)), 0.999f) << "normal and winding disagree, triangle " << i / 3;
        if (c.closed) EXPECT_GT(glm::dot(n, centroid), 0.0f) << "normal points inwards, triangle " << i / 3;
        else EXPECT_GT(n.y, 0.999f) << "the plane faces up";
      }
      area_weighted_normal += glm::normalize(cross) * area;
      volume += glm::dot(centroid, glm::normalize(cross)) * area / 3.0f;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.min[k], 1e-5f) << "axis " << k;
      EXPECT_NEAR(hi[k], c.max[k], 1e-5f) << "axis " << k;
    }
    if (c.closed) {
      EXPECT_NEAR(glm::length(area_weighted_normal), 0.0f, 1e-4f) << "the surface has a hole";
      EXPECT_NEAR(volume, c.volume, c.volume * volume_tolerance);
      EXPECT_LE(volume, c.volume + 1e-5f) << "facets lie inside the ideal shape";
    } else {
      EXPECT_NEAR(area_weighted_normal.y, 1.0f, 1e-5f) << "one square metre facing up";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ShapeTest, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase>& i) {
                           return std::string(MeshBuilder::name(i.param.kind));
                         });

TEST(MeshKindNames, EveryKindRoundTripsAndOtherNamesAreRefused) {
  for (MeshKind k : MeshBuilder::kAll) {
    const auto parsed = MeshBuilder::parse(MeshBuilder::name(k));
    ASSERT_TRUE(parsed.has_value()) << MeshBuilder::name(k);
    EXPECT_EQ(*parsed, k);
  }
  for (const char* bad : {"", "cube", "Box", "box ", "spheres"}) EXPECT_FALSE(MeshBuilder::parse(bad)) << bad;
}

}  // namespace
