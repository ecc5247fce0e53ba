/*
 * Signs live colliders in and out of the physics world and registers each shape's fields.
 */
#include "platform/physics/collider.hpp"

#include "platform/core/type_info.hpp"
#include "platform/physics/physics_world.hpp"

namespace gw {

void Collider::on_enable() {
  // Only queues the collider: its shape is built at the next step, raycast or walker move.
  if (PhysicsWorld* w = physics()) w->collider_on(*this);
}

void Collider::on_disable() {
  // Remembered contacts go too, so switching back on inside a trigger reports on_trigger_enter
  // again.
  if (PhysicsWorld* w = physics()) w->collider_off(*this);
}

GW_COMPONENT(BoxCollider, [](TypeBuilder<BoxCollider>& t) {
  t.field("is_trigger", &BoxCollider::is_trigger);
  t.field("center", &BoxCollider::center);
  t.field("ground", &BoxCollider::ground);
  t.field("size", &BoxCollider::size);
});

GW_COMPONENT(SphereCollider, [](TypeBuilder<SphereCollider>& t) {
  t.field("is_trigger", &SphereCollider::is_trigger);
  t.field("center", &SphereCollider::center);
  t.field("ground", &SphereCollider::ground);
  t.field("radius", &SphereCollider::radius);
});

GW_COMPONENT(CapsuleCollider, [](TypeBuilder<CapsuleCollider>& t) {
  t.field("is_trigger", &CapsuleCollider::is_trigger);
  t.field("center", &CapsuleCollider::center);
  t.field("ground", &CapsuleCollider::ground);
  t.field("radius", &CapsuleCollider::radius);
  // Built no shorter than twice the radius: unscaled, radius 0.5 with height 0.6 gives 1.0.
  t.field("height", &CapsuleCollider::height);
});

}  // namespace gw
