/*
 * Moves three joints once per physics step: it reads three axes into the State fields, then passes
 * each state to joint::step with that joint's own measure, limits and increment. The projector is
 * placed first, from where pos stands before this step's joint moves.
 */
#include "vehicles/buildozer_control.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/type_info.hpp"
#include "vehicles/joint_step.hpp"

void BuildozerControl::on_physics_step() {
  // Copies the position only, so the projector keeps its own rotation; skipped unless both
  // references are set.
  if (projector && pos) projector->transform().set_world_position(pos->transform().world_position());
  StatePiston = joint::input(*this, "ExcvatorArm");
  StateHand = joint::input(*this, "ExcvatorHand");
  StatePistonMov = joint::input(*this, "ExcvatorForeArm");
  // The raw angle jumps between 360 and 0, so both limits have to lie on one side of that jump: a
  // range from 350 to 10 would put the minimum above the maximum.
  joint::step(Piston.get(), StatePiston, joint::Measure::EulerX, minPiston, maxPiston, value, angle);
  joint::step(hand.get(), StateHand, joint::Measure::EulerXWrapped, minHand, maxHand, value, angle);
  joint::step(PistonChild.get(), StatePistonMov, joint::Measure::PositionY, minPistonPos, maxPistonPos, kRodStep,
              angle);
}

GW_COMPONENT(BuildozerControl, [](gw::TypeBuilder<BuildozerControl>& t) {
  using B = BuildozerControl;
  t.field("Piston", &B::Piston);
  t.field("hand", &B::hand);
  t.field("PistonChild", &B::PistonChild);
  t.field("minPiston", &B::minPiston).hint("degrees, 0..360");
  t.field("maxPiston", &B::maxPiston).hint("degrees, 0..360");
  t.field("minPistonPos", &B::minPistonPos).hint("units");
  t.field("maxPistonPos", &B::maxPistonPos).hint("units");
  t.field("minHand", &B::minHand).hint("degrees");
  t.field("maxHand", &B::maxHand).hint("degrees");
  t.field("StatePiston", &B::StatePiston).runtime();
  t.field("StateHand", &B::StateHand).runtime();
  t.field("StatePistonMov", &B::StatePistonMov).runtime();
  t.field("bodyClip", &B::bodyClip);
  t.field("audBody", &B::audBody).optional();
  t.field("angle", &B::angle).runtime();
  t.field("handObj", &B::handObj).optional();
  t.field("objPosition", &B::objPosition).optional();
  t.field("pickParent", &B::pickParent).optional();
  t.field("pickObject", &B::pickObject).optional();
  t.field("projector", &B::projector).optional();
  t.field("pos", &B::pos).optional();
  t.field("value", &B::value).hint("degrees per physics step");
});
