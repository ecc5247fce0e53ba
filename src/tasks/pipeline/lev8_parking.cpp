/*
 * Ends the level when the loader arrives: the contact finds the vehicle's root, takes the arrival,
 * freezes the vehicle, sets it to a fixed pose and starts the timed completion.
 */
#include "tasks/pipeline/lev8_parking.hpp"

#include <glm/glm.hpp>

#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/pipeline/pipeline_steps.hpp"
#include "tasks/task_names.hpp"

namespace {
constexpr int kLoaderDepth = 2;  // parent levels from the tagged collider to the loader's root
const glm::vec3 kParkedPosition(114.77f, -2.22f, 141.51f);  // m, the loader's local position
const glm::vec3 kParkedEuler(0.0f, 0.0f, 0.0f);             // degrees
constexpr double kCompleteSeconds = 3.0;
}  // namespace

void Lev8Parking::on_trigger_enter(gw::Collider& other) {
  if (!other.object().compare_tag(tags::kLoader)) return;
  gw::SceneObject* loader = pipeline::vehicle_above(other.object(), kLoaderDepth);
  // Without a root two levels up the place stays as it was, still waiting for a later contact.
  if (!loader) return;
  pipeline::take_arrival(object(), *loader);
  pipeline::freeze(loader);
  // Local coordinates: the numbers hold relative to the loader's parent, so moving that parent
  // moves the parking spot as well.
  loader->transform().set_local_position(kParkedPosition);
  loader->transform().set_local_euler(kParkedEuler);
  start_sequence(CompleteMyLevel());
}

gw::Sequence Lev8Parking::CompleteMyLevel() { return pipeline::complete_level_after(engine(), kCompleteSeconds); }

void Lev8Parking::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::BoxCollider>()) out.problem(*this, "the place needs a BoxCollider");
}

bool Lev8Parking::objective(Objective& out) const { return pipeline::offer_waiting(object(), out); }

GW_COMPONENT_NO_FIELDS(Lev8Parking);
