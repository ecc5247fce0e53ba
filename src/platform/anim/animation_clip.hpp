#pragma once
// A keyframed clip on transforms: named, with key times shared by all its channels, and one
// channel per moved part (its local position, local Euler rotation or local scale). Values in
// between keys are linear; rotations are interpolated on the Euler numbers as written, so a key
// of -30 to one of 30 passes through 0 (write the keys the way the part should swing).
//
//   {"type": "AnimationClip", "name": "Wave", "times": [0, 0.5, 1],
//    "targets": ["ArmR", "ArmR"], "channels": ["rotation", "position"],
//    "values": [[0,0,0], [-120,0,0], [0,0,0],   [0,1.4,0], [0,1.5,0], [0,1.4,0]]}
//
// `values` holds one value per channel and key time, the first channel's keys first. A clip sits
// on the object whose ClipPlayer plays it; its targets are that object or parts below it.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class AnimationClip : public Component {
public:
  std::string name;
  std::vector<float> times;               // seconds from the clip's start, ascending
  std::vector<Ref<SceneObject>> targets;  // the part each channel moves
  std::vector<std::string> channels;      // per target: "position", "rotation" or "scale"
  std::vector<glm::vec3> values;          // channels x times values, channel after channel

  float length() const { return times.empty() ? 0.0f : times.back(); }
  // The sizes agree, the times ascend from 0 or later and every channel name is known.
  bool well_formed() const;
  // Poses every target as the clip stands `seconds` after its start (held at either end). A
  // clip that is not well formed poses nothing.
  void sample(float seconds) const;

  void check(SceneCheck& out) const override;
};

}  // namespace gw
