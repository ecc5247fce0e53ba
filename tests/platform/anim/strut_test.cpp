// A strut laid between two mounts: its ends on the mounts (or its fixed length from the first),
// its thickness kept, following a mount that swings on a pivot, and the cases that lay nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/strut.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "test_support.hpp"

namespace {

// A frame with a fixed foot and a pivot 2 m along +Z carrying an eye 1.5 m out on its arm; the
// ram's barrel and rod hang under the frame.
std::string rig(float barrel, float rod) {
  // The two struts name the same mounts in opposite order, so each part starts at its own end. A
  // length of 0 means the part is stretched over the whole distance. The frame is both moved and
  // turned 30 degrees, so mixing up local and world coordinates would put the ends visibly off the
  // mounts.
  return R"({"objects": [{"name": "Frame", "position": [3, 1, -2], "rotation": [0, 30, 0], "components": [
      {"type": "Strut", "part": "Barrel", "from": "Foot", "to": "Pivot/Eye", "length": )" +
         std::to_string(barrel) + R"(},
      {"type": "Strut", "part": "Rod", "from": "Pivot/Eye", "to": "Foot", "length": )" +
         std::to_string(rod) + R"(}],
    "children": [{"name": "Foot", "position": [0, 0, 0]},
      {"name": "Pivot", "position": [0, 0, 2], "children": [{"name": "Eye", "position": [0, 1.5, 0]}]},
      {"name": "Barrel", "scale": [0.3, 1, 0.3]}, {"name": "Rod", "scale": [0.1, 1, 0.1]}]}]})";
}

glm::vec3 world_of(const gw::SceneObject& o, glm::vec3 local) {
  // The w of 1 makes the matrix apply its translation as well as rotation and scale.
  return glm::vec3(o.transform().world_matrix() * glm::vec4(local, 1.0f));
}

void expect_near(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
  EXPECT_LT(glm::distance(a, b), tol) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x
                                      << ", " << b.y << ", " << b.z << ")";
}

class Struts : public ::testing::Test {
protected:
  void load(float barrel, float rod) {
    ASSERT_TRUE(engine.load_scene_json(rig(barrel, rod)));
    // Struts are laid during a frame, so the parts are in place only after this one.
    engine.frame(1.0 / 60.0);
  }
  gw::SceneObject& at(const char* path) { return *engine.find_path(path); }
  gw::Engine engine;
};

}  // namespace

TEST_F(Struts, ThePartSpansTheMountsAtEveryAngleOfThePivot) {
  ASSERT_NO_FATAL_FAILURE(load(0.0f, 0.0f));  // both stretched over the whole distance
  // At 0 degrees foot, pivot and eye form a right angle and the span is sqrt(4 + 2.25) = 2.5 m. At
  // 90 degrees the eye lies straight beyond the pivot and the span is 2 + 1.5 = 3.5 m.
  const float angles[] = {0.0f, 35.0f, 90.0f, -60.0f, 150.0f};
  for (float a : angles) {
    SCOPED_TRACE("pivot at " + std::to_string(a));
    at("/Frame/Pivot").transform().set_local_euler({a, 0, 0});
    engine.frame(1.0 / 60.0);
    const glm::vec3 foot = at("/Frame/Foot").transform().world_position();
    const glm::vec3 eye = at("/Frame/Pivot/Eye").transform().world_position();
    // The eye turns 1.5 m about a pivot 2 m from the foot: the span by the law of cosines.
    const float expected = std::sqrt(4.0f + 2.25f - 2.0f * 2.0f * 1.5f * std::cos(glm::radians(90.0f + a)));
    EXPECT_NEAR(glm::distance(foot, eye), expected, 1e-4f);
    const gw::SceneObject& barrel = at("/Frame/Barrel");
    // A part is one unit long along its own Y, with its ends at -0.5 and 0.5. Its Y scale
    // therefore equals its length in metres, as checked below.
    expect_near(world_of(barrel, {0, -0.5f, 0}), foot, 1e-3f, "the barrel's foot end");
    expect_near(world_of(barrel, {0, 0.5f, 0}), eye, 1e-3f, "the barrel's far end");
    EXPECT_NEAR(barrel.transform().local_scale().y, expected, 1e-3f);
    EXPECT_NEAR(barrel.transform().local_scale().x, 0.3f, 1e-4f) << "the thickness stays";
    EXPECT_NEAR(barrel.transform().local_scale().z, 0.3f, 1e-4f);
    const gw::SceneObject& rod = at("/Frame/Rod");
    expect_near(world_of(rod, {0, -0.5f, 0}), eye, 1e-3f, "the rod starts at its own mount");
    EXPECT_NEAR(rod.transform().local_scale().x, 0.1f, 1e-4f);
  }
}

TEST_F(Struts, AFixedLengthStartsAtTheFirstMountAndPointsAtTheOther) {
  // The parts add up to 2.2 m, less than the 2.5 m span at 0 degrees and the roughly 3.38 m at 60,
  // so neither can reach the other's mount.
  ASSERT_NO_FATAL_FAILURE(load(1.2f, 1.0f));
  for (float a : {0.0f, 60.0f}) {
    at("/Frame/Pivot").transform().set_local_euler({a, 0, 0});
    engine.frame(1.0 / 60.0);
    const glm::vec3 foot = at("/Frame/Foot").transform().world_position();
    const glm::vec3 eye = at("/Frame/Pivot/Eye").transform().world_position();
    // One direction serves both parts: the barrel runs along it from the foot, the rod against it
    // from the eye.
    const glm::vec3 dir = glm::normalize(eye - foot);
    const gw::SceneObject& barrel = at("/Frame/Barrel");
    const gw::SceneObject& rod = at("/Frame/Rod");
    expect_near(world_of(barrel, {0, -0.5f, 0}), foot, 1e-3f, "barrel at the foot");
    expect_near(world_of(barrel, {0, 0.5f, 0}), foot + dir * 1.2f, 1e-3f, "barrel 1.2 m toward the eye");
    expect_near(world_of(rod, {0, -0.5f, 0}), eye, 1e-3f, "rod at the eye");
    expect_near(world_of(rod, {0, 0.5f, 0}), eye - dir * 1.0f, 1e-3f, "rod 1 m back toward the foot");
  }
}

TEST_F(Struts, MountsTogetherOrMissingLayNothingAndTheCheckerSaysWhatIsMissing) {
  ASSERT_NO_FATAL_FAILURE(load(0.0f, 0.0f));
  gw::Transform& barrel = at("/Frame/Barrel").transform();
  const glm::vec3 before = barrel.world_position();
  // Puts both mounts on one point, so the vector between them has zero length and normalizing it
  // would give NaN.
  at("/Frame/Pivot/Eye").transform().set_world_position(at("/Frame/Foot").transform().world_position());
  engine.frame(1.0 / 60.0);
  expect_near(barrel.world_position(), before, 1e-5f, "no direction: left where it was");
  // The position check above says nothing about scale, which could turn NaN on its own.
  EXPECT_FALSE(std::isnan(barrel.local_scale().y));

  // This strut has no "to". Loading replaces the scene, so the barrel reference taken above
  // belongs to the old one and the part is looked up again below.
  ASSERT_TRUE(engine.load_scene_json(
      R"({"objects": [{"name": "Frame", "components": [{"type": "Strut", "part": "Barrel", "from": "Foot"}],
          "children": [{"name": "Foot"}, {"name": "Barrel"}]}]})"));
  engine.frame(1.0 / 60.0);
  // An unscaled part has a Y scale of 1, so this shows that the strut left it alone.
  EXPECT_FLOAT_EQ(engine.find_path("/Frame/Barrel")->transform().local_scale().y, 1.0f);
  const auto problems = gw::check_scene(engine);
  // front() on an empty vector is undefined, so the test has to stop here if nothing was reported.
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.front().find("to"), std::string::npos) << problems.front();
}
