#pragma once
// A walker's upright capsule (the worker on foot) moved by its script with move(). It slides
// along walls, climbs steps up to step_offset, stays on slopes up to slope_limit and stands on
// what is below it; static, kinematic and ground colliders stop it, simulated bodies and
// triggers do not (it pushes simulated bodies aside as any kinematic collider does, and
// triggers report it like any other collider).
//
// move() does not apply gravity: the script adds its own fall to the displacement, so a
// character that is never moved down keeps its height except when stepping down a step.

#include <glm/glm.hpp>

#include "platform/physics/collider.hpp"

namespace gw {

class CharacterController : public Collider {
public:
  CharacterController() : Collider(Shape::Character) {}
  float radius = 0.3f;        // m, before the larger of the X and Z world scales
  float height = 1.8f;        // m end to end, along world Y, before the Y world scale
  float step_offset = 0.3f;   // m, the highest step walked up without help
  float slope_limit = 45.0f;  // degrees; steeper surfaces are walls

  // Moves the object by `displacement` (m, world axes) as far as colliders let it, sliding
  // along what it meets. Without a physics world the object simply moves.
  void move(glm::vec3 displacement);
  // Whether the last move ended standing on a surface no steeper than slope_limit.
  bool is_grounded() const { return grounded_; }

private:
  bool grounded_ = false;
};

}  // namespace gw
