#pragma once
// The engine note of a machine: sits beside a Voice (the engine's loop) on an object in the
// machine, below its VehicleController. While the player drives the machine, the engine's revs
// follow the throttle and the ground speed, whichever asks more, rising and falling at
// `revRate` (a diesel does not jump to full revs); the revs set the voice's pitch and gain,
// from idle (standing still, no throttle) to full. A machine the player is not driving is
// quiet: its voice is turned off, so the mixer fades it out and lets its channel go.
//
//   {"name": "Sounds", "components": [{"type": "EngineSound"}, {"type": "Voice", "clip": "engine_hum", "gain": 0}]}

#include "platform/core/component.hpp"

namespace gw {
class Voice;
}

class EngineSound : public gw::Component {
public:
  float idlePitch = 0.85f, fullPitch = 1.6f;  // the voice's pitch at idle and at full revs
  float idleGain = 0.06f, fullGain = 0.11f;   // its gain, likewise: under the music at full revs
  float revRate = 2.5f;                       // the share of idle-to-full the revs move in a second
  float revs = 0.0f;                          // 0 idle .. 1 full, as the engine runs now

  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

  // The revs the engine heads for: the larger of |throttle| and |speed| / top speed, 0..1.
  static float wanted_revs(float throttle, float speed, float top_speed);
};
