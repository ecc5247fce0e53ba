#include "vehicles/hydraulic_sound.hpp"

#include <algorithm>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/voice.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/vehicle_controller.hpp"

HydraulicSound* HydraulicSound::of(const gw::SceneObject& joint) {
  const gw::SceneObject* top = &joint;
  if (const auto* machine = joint.get_component_in_parent<gw::VehicleController>()) {
    top = &machine->object();
  } else {
    while (top->parent()) top = top->parent();
  }
  return top->get_component_in_children<HydraulicSound>();
}

void HydraulicSound::joint_step(const gw::SceneObject& joint, bool moved, float speed) {
  bool& was_moving = moving_[&joint];
  if (moved) {
    step_flow_ += std::max(speed, 0.0f);
  } else if (was_moving) {
    ++clunks;
    if (auto* clunk = object().get_component<gw::AudioSource>()) clunk->play();
  }
  was_moving = moved;
}

// The joints' steps come before or after this one in every physics step, the same way each
// time: what was reported since the last call is one step's flow. A frame between two physics
// steps hears the last one, so the whine holds steady whatever the frame rate.
void HydraulicSound::on_physics_step() {
  last_flow_ = step_flow_;
  step_flow_ = 0.0f;
}

void HydraulicSound::on_frame() {
  flow = last_flow_;
  auto* whine = object().get_component<gw::Voice>();
  if (!whine) return;
  if (flow <= 0.0f) {
    whine->set_enabled(false);
    return;
  }
  const float share = fullFlow > 0.0f ? std::min(flow / fullFlow, 1.0f) : 1.0f;
  whine->pitch = lowPitch + (highPitch - lowPitch) * share;
  whine->gain = lowGain + (highGain - lowGain) * share;
  whine->set_enabled(true);
}

void HydraulicSound::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Voice>()) out.problem(*this, "no Voice beside it (the whine)");
  if (!object().get_component<gw::AudioSource>()) out.problem(*this, "no AudioSource beside it (the clunk)");
}

GW_COMPONENT(HydraulicSound, [](gw::TypeBuilder<HydraulicSound>& t) {
  using H = HydraulicSound;
  t.field("fullFlow", &H::fullFlow).hint("degrees per physics step");
  t.field("lowPitch", &H::lowPitch).hint("playback rate");
  t.field("highPitch", &H::highPitch).hint("playback rate");
  t.field("lowGain", &H::lowGain).hint("0..1");
  t.field("highGain", &H::highGain).hint("0..1");
  t.field("flow", &H::flow).runtime();
  t.field("clunks", &H::clunks).runtime();
});
