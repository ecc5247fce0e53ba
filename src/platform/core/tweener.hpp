#pragma once
// Tweens of an object's local position, local Euler rotation or local scale to a target over
// a duration of game time. They end exactly on the target, are applied in the order they were
// started (so a later tween of the same property wins each frame), and end quietly, without
// their completion, when the tweened object or the component that started them is gone.

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class SceneObject;

class Tweener {
public:
  enum class Property { LocalPosition, LocalEuler, LocalScale };

  // The easing every tween uses; chosen once for the whole game.
  static constexpr Easing kDefaultEasing = Easing::InOutQuad;
  static float ease(Easing e, float t);

  void start(Component& owner, SceneObject& target, Property p, glm::vec3 to, float seconds,
             std::function<void()> done);
  void advance(double game_time);
  void clear() { tweens_.clear(); }
  std::size_t size() const { return tweens_.size(); }

private:
  struct Tween {
    std::weak_ptr<SceneObject> target;
    std::weak_ptr<Component> owner;
    Property property;
    glm::vec3 from, to;
    double start, duration;
    std::function<void()> done;
    bool finished = false;
  };
  std::vector<Tween> tweens_;
};

}  // namespace gw
