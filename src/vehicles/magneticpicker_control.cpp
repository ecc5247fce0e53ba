/*
 * Reads the arm axis each physics step and hands the result to the shared joint step, which
 * applies the limits and writes the sampled angle back.
 */
#include "vehicles/magneticpicker_control.hpp"

#include "platform/core/type_info.hpp"
#include "vehicles/joint_step.hpp"

void MagneticpickerControl::on_physics_step() {
  StatePiston = joint::input(*this, "ExcvatorArm");
  // The angle is compared unfolded, so limits belong on the 0..360 scale: ten degrees below zero
  // is 350.
  joint::step(Piston.get(), StatePiston, joint::Measure::EulerX, minPiston, maxPiston, value, angle);
}

GW_COMPONENT(MagneticpickerControl, [](gw::TypeBuilder<MagneticpickerControl>& t) {
  using M = MagneticpickerControl;
  t.field("StatePiston", &M::StatePiston).runtime();
  t.field("Piston", &M::Piston);
  t.field("minPiston", &M::minPiston).hint("degrees, 0..360");
  t.field("maxPiston", &M::maxPiston).hint("degrees, 0..360");
  t.field("angle", &M::angle).runtime();
  t.field("value", &M::value).hint("degrees per physics step");
});
