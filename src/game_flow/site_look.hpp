#pragma once
// The look of one career site, on its level's root: while the level is on, the shared ground
// wears the site's colour (brown earth of the pit, the clearing's grass, the road strip's grey,
// the yard's dust), so that the four sites differ at a glance together with their own props.
//
//   {"name": "Level 6", "components": [{"type": "SiteLook", "ground": "/Ground", "ground_color": [0.32, 0.45, 0.2]}],
//    "children": [{"prefab": "site_woodland", "name": "Site", "position": [30, 0, 40]}]}
//
// A ground that is missing or draws nothing is left alone, with one log line.

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class SiteLook : public gw::Component {
public:
  gw::Ref<gw::SceneObject> ground;
  glm::vec3 ground_color{0.55f, 0.43f, 0.29f};

  void on_enable() override;
};
