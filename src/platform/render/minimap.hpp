#pragma once
// The minimap: a top-down view in a screen corner centred on its target, north (+Z) up or turned
// with the target so that its heading points up.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Minimap : public Component {
public:
  Ref<SceneObject> target;  // followed from above; none shows the map where it last was
  float view_size = 60.0f;  // metres across
  bool heading_up = false;  // the map turns so that the target's heading points up; else +Z does

  void set_target(SceneObject* t) { target = Ref<SceneObject>(t); }
  // Points the minimap carried by `carrier` at `t`; a carrier without one is left alone.
  static void point(SceneObject* carrier, SceneObject* t);
};

}  // namespace gw
