/*
 * Turns throttle and ground speed into the pitch and gain of the Voice on the same object, once a
 * frame. Only revs carries over between frames; pitch and gain are computed from it afresh. When
 * the machine is not driven, revs drops to 0 at once, so the next drive starts from idle.
 */
#include "vehicles/engine_sound.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/voice.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/game_time.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/vehicle_controller.hpp"

// Absolute values make reversing count like driving forward: throttle -0.5 at speed 3 of 10 gives
// max(0.5, 0.3) = 0.5.
float EngineSound::wanted_revs(float throttle, float speed, float top_speed) {
  const float by_speed = top_speed > 0.0f ? std::abs(speed) / top_speed : 0.0f;
  return std::clamp(std::max(std::abs(throttle), by_speed), 0.0f, 1.0f);
}

void EngineSound::on_frame() {
  auto* voice = object().get_component<gw::Voice>();
  if (!voice) return;
  const auto* machine = object().get_component_in_parent<gw::VehicleController>();
  const bool driven = machine && machine->accept_input;
  if (!driven) {
    revs = 0.0f;
    voice->set_enabled(false);
    return;
  }
  const float want = wanted_revs(input().axis("Throttle"), machine->speed, machine->max_speed);
  // At revRate 2.5 a frame of 0.02 s allows a change of 0.05. A negative rate counts as zero,
  // which keeps the clamp's bounds in order.
  const float most = std::max(revRate, 0.0f) * time().delta();
  revs += std::clamp(want - revs, -most, most);
  voice->pitch = idlePitch + (fullPitch - idlePitch) * revs;
  voice->gain = idleGain + (fullGain - idleGain) * revs;
  // Enabled last, so the voice comes on with this frame's pitch and gain.
  voice->set_enabled(true);
}

void EngineSound::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Voice>()) out.problem(*this, "no Voice beside it");
  if (!object().get_component_in_parent<gw::VehicleController>()) out.problem(*this, "no VehicleController above it");
}

GW_COMPONENT(EngineSound, [](gw::TypeBuilder<EngineSound>& t) {
  using E = EngineSound;
  t.field("idlePitch", &E::idlePitch).hint("playback rate at idle");
  t.field("fullPitch", &E::fullPitch).hint("playback rate at full revs");
  t.field("idleGain", &E::idleGain).hint("0..1");
  t.field("fullGain", &E::fullGain).hint("0..1");
  t.field("revRate", &E::revRate).hint("idle-to-full shares per second");
  t.field("revs", &E::revs).runtime();
});
