// The career machines' tools can be brought down to the ground in front of the machine, where
// the levels' dig spots, trees, drop places and rocks wait for them: with the boom and arm in
// their limits, the tool's trigger volume reaches below knee height clear of the machine.
#include "platform/physics/collider.hpp"
#include "tasks/earthworks/career_task_fixture.hpp"
#include "vehicles/excavator_control.hpp"

namespace {

class Reach : public gw::test::CareerTask {};

// The lowest world height of `tool`'s box trigger, and its distance ahead of `machine`.
std::pair<float, float> low_point(const gw::SceneObject& tool, const gw::SceneObject& machine) {
  const auto* box = tool.get_component<gw::BoxCollider>();
  const glm::mat4 m = tool.transform().world_matrix();
  float low = 1e9f;
  glm::vec3 at(0.0f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner = box->center + 0.5f * box->size * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
    if (w.y < low) {
      low = w.y;
      at = w;
    }
  }
  const glm::vec3 ahead = at - machine.transform().world_position();
  return {low, glm::dot(ahead, machine.transform().forward())};
}

}  // namespace

TEST_F(Reach, EveryCareerToolComesDownToTheGroundAheadOfItsMachine) {
  struct Case {
    int level;
    const char* machine;
    const char* tool;
  };
  for (const Case& c :
       {Case{1, "/Machines/Excavator", "Body/Boom/Arm/Bucket"}, Case{6, "/Machines/Jaws", "Body/Boom/Arm/Jaw"},
        Case{11, "/Machines/Planner", "Body/Boom/Arm/PlannerHead"},
        Case{16, "/Machines/Driller", "Body/Boom/Arm/Drill"}}) {
    SCOPED_TRACE(c.machine);
    store_progress(c.level, c.level);
    ASSERT_NO_FATAL_FAILURE(load("career"));
    engine.frame(gw::test::kFrame);
    gw::SceneObject& machine = obj(c.machine);
    const auto* control = machine.get_component<ExcavatorControl>();
    ASSERT_NE(control, nullptr);
    gw::SceneObject& boom = obj(std::string(c.machine) + "/Body/Boom");
    gw::SceneObject& arm = obj(std::string(c.machine) + "/Body/Boom/Arm");
    const gw::SceneObject& tool = obj(std::string(c.machine) + "/" + c.tool);
    float best_low = 1e9f;
    for (float b = control->minLBow; b <= control->maxLBow; b += 5.0f)
      for (float a = control->minArm; a <= control->maxArm; a += 5.0f) {
        boom.transform().set_local_euler({b, 0, 0});
        arm.transform().set_local_euler({a, 0, 0});
        const auto [low, ahead] = low_point(tool, machine);
        if (ahead > 3.0f && low < best_low) best_low = low;
      }
    EXPECT_LT(best_low, 0.3f) << "the tool cannot reach a target lying on the ground";
  }
}
