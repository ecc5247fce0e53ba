#pragma once
// Lays a long part between two mount points every frame, after everything has moved: the part's
// shape (a cylinder or box, long along its local Y) is turned to point from `from` to `to`,
// placed and stretched along Y. With `length` 0 it spans the whole distance; with a length it
// keeps that length, starting at `from` and pointing at `to` (a ram's barrel from its foot, its
// rod from the other mount back into the barrel). Its X and Z scale (the thickness) stay as the
// scene set them; the part's own parent is not scaled, so a metre is a metre.
//
//   {"name": "Body", "components": [
//      {"type": "Strut", "part": "BoomBarrel", "from": "BoomRamFoot", "to": "Boom/BoomRamEye", "length": 1.6},
//      {"type": "Strut", "part": "BoomRod", "from": "Boom/BoomRamEye", "to": "BoomRamFoot", "length": 1.5}]}
//
// The strut sits on an object above all three (the part and the mounts are paths below it), since
// a scene path only walks down. Mounts at the same place leave the part where it was.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {

class SceneObject;

class Strut : public Component {
public:
  Ref<SceneObject> part;  // what is laid between the mounts
  Ref<SceneObject> from;  // where it starts
  Ref<SceneObject> to;    // what it points at
  float length = 0.0f;    // m; 0: the whole distance from `from` to `to`

  // The distance between the mounts now (0 when one is missing).
  float span() const;
  // Lays the part; on_after_frame does it every frame.
  void lay();

  void on_start() override { lay(); }
  void on_after_frame() override { lay(); }
  void check(SceneCheck& out) const override;
};

}  // namespace gw
