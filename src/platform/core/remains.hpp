#pragma once
// What stays behind when its object's parent is destroyed: a hole where a heap was taken away,
// a stump where a trunk was felled. Put on a child; when the scene starts, the child moves out
// from under its parent to the parent's own parent (keeping its place in the world), with its
// own children kept inactive; once the parent has been destroyed, they are switched on where
// the parent stood.
//
//   {"name": "Heap", "tag": "Pile", "children": [..., {"name": "Hole", "components": [{"type": "Remains"}],
//     "children": [{"name": "Patch", "active": false, "components": [{"type": "MeshRenderer", ...}]}]}]}
//
// A parent that is only switched off leaves nothing. Scripts that count or look for the
// parent's children no longer see this one after the start.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Remains : public Component {
public:
  bool shown = false;  // the parent has gone and the remains are out

  void on_start() override;
  void on_frame() override;

private:
  Ref<SceneObject> of_;  // the parent it stays behind for
  bool watching_ = false;
};

}  // namespace gw
