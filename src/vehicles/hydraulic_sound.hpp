#pragma once
// The hydraulics of a machine: a whine while its joints move (boom, arm, bucket, swing, blade,
// rod, magnet arm), rising with how fast they move together, and a clunk when a joint runs into
// its end stop. Sits on an object in the machine beside a Voice (the whine's loop) and an
// AudioSource (the clunk); the joints report every step they take or are refused (see
// joint::step), so no control knows about sound.
//
// A joint's speed is its increment per physics step, in degrees (a slide counts a centimetre as
// a degree); `fullFlow` of them together give the full whine. The clunk sounds once each time
// a moving joint arrives at its limit: holding the key against the stop stays quiet, and the
// joint must move again before it can clunk again. With nothing moving the whine's voice is
// turned off, so the mixer fades it out.
//
//   {"name": "Hydraulics", "components": [{"type": "HydraulicSound"},
//     {"type": "Voice", "clip": "hydraulic_whine", "gain": 0}, {"type": "AudioSource", "clip": "clunk"}]}

#include <map>

#include "platform/core/component.hpp"

namespace gw {
class SceneObject;
}

class HydraulicSound : public gw::Component {
public:
  float fullFlow = 2.0f;                     // degrees per physics step, all joints together
  float lowPitch = 0.8f, highPitch = 1.35f;  // the whine's pitch at the least and at full flow
  float lowGain = 0.04f, highGain = 0.10f;   // its gain, likewise
  float flow = 0.0f;                         // the flow heard last frame, degrees per step
  int clunks = 0;                            // end stops reached so far

  // The hydraulics of the machine `joint` belongs to: on the object with its VehicleController
  // (or its topmost object) or below it; null when it has none.
  static HydraulicSound* of(const gw::SceneObject& joint);

  // A joint asked to move took a step of `speed` (degrees, or centimetres), or was held at its
  // limit (`moved` false).
  void joint_step(const gw::SceneObject& joint, bool moved, float speed);

  void on_physics_step() override;
  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

private:
  std::map<const gw::SceneObject*, bool> moving_;  // per joint: its last step moved it
  float step_flow_ = 0.0f;                         // reported in the physics step under way
  float last_flow_ = 0.0f;                         // of the last whole physics step
};
