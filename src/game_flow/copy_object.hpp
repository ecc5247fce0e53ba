#pragma once
// Places a copy of a scene object in the running scene: the same names, tags, activity flags,
// local poses and children, and on every object the same components with the values the level
// designer set (their runtime state starts fresh, as in a newly loaded scene).
//
// The copy is a new root of the scene at the given world pose. Its root is switched on even
// when the original is off: the originals of the game's copies (the time bomb, the explosion)
// are hidden templates kept in the scene, and a hidden bomb is no use to the player. Children
// keep their own flags.
//
// The field tables give no way to read a reference back, so reference fields of the copied
// components start unset. Components that are only made in code cannot be copied and are left
// out.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gw {
class SceneObject;
}

// The copy goes into the scene that holds `original` (which must be in one).
gw::SceneObject& copy_object(const gw::SceneObject& original, const glm::vec3& world_position,
                             const glm::quat& world_rotation);
