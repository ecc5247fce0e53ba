/*
 * Velocity goes straight to the Bullet body while `body_` is set and waits in `pending_velocity_`
 * otherwise; forces gather in `pending_force_`. Switching on, off or kinematic is reported to the
 * physics world through `rigidbody_changed`.
 */
#include "platform/physics/rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include "platform/core/type_info.hpp"
#include "platform/physics/physics_world.hpp"

namespace gw {

void Rigidbody::set_kinematic(bool on) {
  if (is_kinematic == on) return;
  is_kinematic = on;
  // A component that is not live skips the report; `on_enable` makes it later.
  if (PhysicsWorld* w = physics(); w && is_active_and_enabled()) w->rigidbody_changed(*this);
}

void Rigidbody::freeze_all_constraints() {
  freeze_all = true;
  if (!body_) return;
  // Zero factors only stop forces and impulses from adding motion, so the velocity already there
  // is cleared separately.
  body_->setLinearFactor(btVector3(0, 0, 0));
  body_->setAngularFactor(btVector3(0, 0, 0));
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
}

void Rigidbody::release_all_constraints() {
  freeze_all = false;
  if (!body_) return;
  body_->setLinearFactor(btVector3(1, 1, 1));
  body_->setAngularFactor(btVector3(1, 1, 1));
  // New factors do not wake a sleeping body.
  body_->activate(true);
}

glm::vec3 Rigidbody::velocity() const {
  if (body_) {
    const btVector3& v = body_->getLinearVelocity();
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
  }
  // Kinematic hides a stored velocity without erasing it.
  return is_kinematic ? glm::vec3(0.0f) : pending_velocity_;
}

void Rigidbody::set_velocity(glm::vec3 v) {
  if (!body_) {
    pending_velocity_ = v;
    return;
  }
  // Dropped, not stored: releasing the body later does not bring it back.
  if (freeze_all) return;
  body_->setLinearVelocity(btVector3(v.x, v.y, v.z));
  body_->activate(true);
}

void Rigidbody::add_force(glm::vec3 newtons) {
  // Calls add up: 100 N twice makes 200 N.
  if (!is_kinematic) pending_force_ += newtons;
}

void Rigidbody::on_enable() {
  if (PhysicsWorld* w = physics()) w->rigidbody_changed(*this);
}

void Rigidbody::on_disable() {
  // Same call as in `on_enable`; the argument carries no direction of change.
  if (PhysicsWorld* w = physics()) w->rigidbody_changed(*this);
}

GW_COMPONENT(Rigidbody, [](TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass).hint("kg");
  t.field("is_kinematic", &Rigidbody::is_kinematic);
  t.field("drag", &Rigidbody::drag).hint("1/s");
  t.field("angular_drag", &Rigidbody::angular_drag).hint("1/s");
  t.field("freeze_all", &Rigidbody::freeze_all);
  t.field("use_gravity", &Rigidbody::use_gravity);
  t.method("freeze_all_constraints", &Rigidbody::freeze_all_constraints);
  t.method("release_all_constraints", &Rigidbody::release_all_constraints);
});

}  // namespace gw
