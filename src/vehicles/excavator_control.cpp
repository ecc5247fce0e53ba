/*
 * Reads four axes into the State fields, then steps swing, boom, arm and bucket, each against its
 * own limits. It all happens in the physics step, so joint speed follows the physics rate and not
 * the frame rate.
 */
#include "vehicles/excavator_control.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/type_info.hpp"
#include "vehicles/joint_step.hpp"

void ExcavatorControl::on_physics_step() {
  StateBody = joint::input(*this, "ExcvatorBody");
  StateLBow = joint::input(*this, "ExcvatorArm");
  StateArm = joint::input(*this, "ExcvatorForeArm");
  // Read even when the bucket does not turn, so StateHand can be non-zero while the hand stays
  // still.
  StateHand = joint::input(*this, "ExcvatorHand");
  // The swing has its own increment, while boom and arm share value, so changing value alters
  // both. The one angle field goes to each call and keeps no separate reading per joint.
  joint::step(body.get(), StateBody, joint::Measure::EulerYWrapped, minBody, maxBody, bodyvalue, angle);
  joint::step(lBow.get(), StateLBow, joint::Measure::EulerXWrapped, minLBow, maxLBow, value, angle);
  joint::step(arm.get(), StateArm, joint::Measure::EulerXWrapped, minArm, maxArm, value, angle);
  if (turns_hand())
    joint::step(hand.get(), StateHand, joint::Measure::EulerXWrapped, minHand, maxHand, handvalue, angle);
}

GW_COMPONENT(ExcavatorControl, [](gw::TypeBuilder<ExcavatorControl>& t) {
  using E = ExcavatorControl;
  t.field("body", &E::body);
  t.field("lBow", &E::lBow);
  t.field("arm", &E::arm);
  t.field("hand", &E::hand);
  t.field("minBody", &E::minBody).hint("degrees");
  t.field("maxBody", &E::maxBody).hint("degrees");
  t.field("minLBow", &E::minLBow).hint("degrees");
  t.field("maxLBow", &E::maxLBow).hint("degrees");
  t.field("minArm", &E::minArm).hint("degrees");
  t.field("maxArm", &E::maxArm).hint("degrees");
  t.field("minHand", &E::minHand).hint("degrees");
  t.field("maxHand", &E::maxHand).hint("degrees");
  t.field("StateBody", &E::StateBody).runtime();
  t.field("StateLBow", &E::StateLBow).runtime();
  t.field("StateArm", &E::StateArm).runtime();
  t.field("StateHand", &E::StateHand).runtime();
  t.field("bodyClip", &E::bodyClip);
  t.field("audBody", &E::audBody).optional();
  t.field("angle", &E::angle).runtime();
  t.field("value", &E::value).hint("degrees per physics step");
  t.field("bodyvalue", &E::bodyvalue).hint("degrees per physics step");
  // Through turns_hand() this also decides whether ArmPanel shows its bucket group.
  t.field("handvalue", &E::handvalue).hint("degrees per physics step; zero: the bucket does not turn");
});
