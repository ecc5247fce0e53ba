#pragma once
// The minimap: a top-down view in a screen corner centred on its target.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Minimap : public Component {
public:
  Ref<SceneObject> target;  // followed from above; none shows the map where it last was
  float view_size = 60.0f;  // metres across

  void set_target(SceneObject* t) { target = Ref<SceneObject>(t); }
  // Points the minimap carried by `carrier` at `t`; a carrier without one is left alone.
  static void point(SceneObject* carrier, SceneObject* t);
};

}  // namespace gw
