/*
 * Carries out one joint step: the axis gives the direction, the joint's own transform gives the
 * present angle or height, and one limit test decides both whether it moves and what the sound is
 * told.
 */
#include "vehicles/joint_step.hpp"

#include <glm/geometric.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "vehicles/hydraulic_sound.hpp"

namespace joint {

int input(const gw::Component& control, std::string_view axis) {
  const auto* driving = control.object().get_component_in_parent<gw::VehicleController>();
  if (driving && !driving->accept_input) return 0;
  return static_cast<int>(control.input().axis(axis));
}

float wrapped(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

void step(gw::SceneObject* j, int state, Measure measure, float min, float max, const glm::vec3& increment,
          float& angle) {
  if (!j || (state != 1 && state != -1)) return;
  gw::Transform& t = j->transform();
  switch (measure) {
    case Measure::EulerX: angle = t.local_euler().x; break;
    case Measure::EulerY: angle = t.local_euler().y; break;
    case Measure::EulerXWrapped: angle = wrapped(t.local_euler().x); break;
    case Measure::EulerYWrapped: angle = wrapped(t.local_euler().y); break;
    case Measure::PositionY: angle = t.local_position().y; break;
  }
  // With max 45 and an increment of 2, a joint at 44 still steps and ends at 46; the next step
  // finds 46 not below 45 and holds it. angle keeps the value from before the step.
  const bool moves = state == -1 ? angle > min : angle < max;
  if (HydraulicSound* sound = HydraulicSound::of(*j)) {
    const float per_step = (measure == Measure::PositionY ? 100.0f : 1.0f) * glm::length(increment);
    sound->joint_step(*j, moves, per_step);
  }
  // Leaves only after the sound has had its report, since a refused step is what makes the clunk.
  if (!moves) return;
  const glm::vec3 delta = state == -1 ? -increment : increment;
  if (measure == Measure::PositionY) t.set_local_position(t.local_position() + delta);
  else t.set_local_euler(t.local_euler() + delta);
}

}  // namespace joint
