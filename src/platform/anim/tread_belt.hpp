#pragma once
// Carries a track's plates round its loop by the distance the track has covered. Every child of
// `links` is a plate, laid evenly round a loop in this object's local Y-Z plane: a straight top
// and bottom run `run` metres long, joined by round ends of `radius` about `centre`. Each frame,
// after everything has moved, the plates move on by what this object travelled along its own
// forward: forward travel takes the top run forward and the bottom run back, so the plates on
// the ground stand still while the machine rolls over them. The two tracks of a machine that
// turns each move by their own side's speed (one of them backwards on the spot).
//
//   {"name": "TrackL", "components": [{"type": "TreadBelt", "links": "Plates", "centre": [0, 0.48, 0],
//    "run": 3.25, "radius": 0.46}], "children": [{"name": "Plates", "children": [plates...]}]}
//
// A plate keeps its X (across the track) and its scale as the scene set them. A jump further
// than a machine could go in one frame (a script placing the machine) moves no plates.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

#include <glm/glm.hpp>

namespace gw {

class SceneObject;

class TreadBelt : public Component {
public:
  Ref<SceneObject> links;  // the plates are its children
  glm::vec3 centre{0.0f};  // local: the middle of the loop
  float run = 3.0f;        // m, each straight run
  float radius = 0.5f;     // m, round each end
  float travelled = 0.0f;  // m along the forward since the start (negative backwards)

  static constexpr float kMaxStep = 2.0f;  // m in one frame; further is a jump, not travel

  float loop_length() const;
  // Where a point `s` metres round the loop sits (from the back of the top run, forward along
  // it), and the plate's turn about X there (degrees; 0 on top, 180 underneath).
  glm::vec3 point_at(float s) const;
  float pitch_at(float s) const;
  // Lays the plates for the distance travelled.
  void lay();

  void on_start() override;
  void on_after_frame() override;
  void check(SceneCheck& out) const override;

private:
  glm::vec3 last_{0.0f};  // world position at the last frame
};

}  // namespace gw
