/*
 * Starts a shrinking tween on the roller's contact and leaves the removal to the tween's end.
 */
#include "tasks/earthworks/gravel_to_roller.hpp"

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/task_names.hpp"

namespace {
const glm::vec3 kFlatScale(0.2289635f, 0.2466105f, 0.2466105f);
constexpr float kFlattenSeconds = 2.0f;
}  // namespace

void GravelToRoller::on_trigger_enter(gw::Collider& other) {
  if (!other.object().compare_tag(tags::kRoller)) return;
  // Destroying in the callback, not right after this call, keeps the pile there while it flattens.
  tween_local_scale(object(), kFlatScale, kFlattenSeconds, [this] { engine().destroy(object()); });
}

GW_COMPONENT_NO_FIELDS(GravelToRoller);
