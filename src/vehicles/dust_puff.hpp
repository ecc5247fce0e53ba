#pragma once
// Makes a bucket's dust object move while it is on: each child is a puff that swells as it rises
// from where the scene put it and thins away, one after another, round and round; with `fall`
// set, the children are clods of dirt that drop from there instead, as if shaken off the
// bucket. Turned off, the children are back where the scene put them.
//
//   {"name": "Dust", "active": false, "components": [{"type": "DustPuff"}], "children": [puffs...]}
//   {"name": "Dirt", "components": [{"type": "DustPuff", "fall": true}], "children": [clods...]}
//
// The tasks switch the dust object on and off (Digging::PlayDust and its kind); this only moves it.
// At the low quality of the 3D view (the Renderer the engine serves, when there is one) every
// other child stays hidden while the dust is on, so a cloud costs half the draws.

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class DustPuff : public gw::Component {
public:
  float seconds = 1.2f;  // one puff's (or clod's) life, game time
  float rise = 1.4f;     // metres a puff rises in its life
  float swell = 1.8f;    // a puff's size at the end of its life, to its size in the scene
  bool fall = false;     // the children are clods that drop (gravity) rather than puffs that rise

  void on_enable() override;
  void on_disable() override;
  void on_frame() override;

private:
  struct Rest {
    glm::vec3 position, scale;
  };
  void place(float t);
  std::vector<Rest> rest_;                        // each child's pose in the scene
  std::vector<gw::Ref<gw::SceneObject>> hidden_;  // children hidden for the quality while on
  float time_ = 0.0f;
};
