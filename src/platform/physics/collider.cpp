#include "platform/physics/collider.hpp"

#include "platform/core/type_info.hpp"

namespace gw {

GW_COMPONENT(BoxCollider, [](TypeBuilder<BoxCollider>& t) {
  t.field("is_trigger", &BoxCollider::is_trigger);
  t.field("center", &BoxCollider::center);
  t.field("size", &BoxCollider::size);
});

GW_COMPONENT(SphereCollider, [](TypeBuilder<SphereCollider>& t) {
  t.field("is_trigger", &SphereCollider::is_trigger);
  t.field("center", &SphereCollider::center);
  t.field("radius", &SphereCollider::radius);
});

GW_COMPONENT(CapsuleCollider, [](TypeBuilder<CapsuleCollider>& t) {
  t.field("is_trigger", &CapsuleCollider::is_trigger);
  t.field("center", &CapsuleCollider::center);
  t.field("radius", &CapsuleCollider::radius);
  t.field("height", &CapsuleCollider::height);
});

}  // namespace gw
