/*
 * Stateless helpers that pipeline tasks call as a machine arrives, a piece is carried and set
 * down, and the level ends. What has happened so far is kept in the scene itself: in parents, body
 * constraints and the enabled flag of a box collider. Switching that collider off makes
 * offer_waiting refuse the object, so take_arrival and set_down also withdraw it as a waiting
 * objective. Movements are tweens started on the calling component and are still running when the
 * function returns.
 */
#include "tasks/pipeline/pipeline_steps.hpp"

#include "game_flow/game_manager.hpp"
#include "game_flow/objective_line.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace pipeline {

void show_instruction(const gw::Ref<gw::SceneObject>& popup, const std::string& text, int seconds) {
  if (!popup) return;
  if (auto* p = popup->get_component<RunTimeInst>()) p->ShowInst(text, seconds);
}

gw::SceneObject* vehicle_above(gw::SceneObject& o, int levels) {
  gw::SceneObject* at = &o;
  // With levels 0 the loop does not run and o itself is tested; running out of parents ends it
  // with null.
  for (int i = 0; i < levels && at; ++i) at = at->parent();
  if (!at) return nullptr;
  if (!at->get_component<gw::VehicleController>() && !at->get_component<gw::Rigidbody>()) return nullptr;
  return at;
}

gw::Rigidbody* body_of(gw::SceneObject* vehicle) {
  if (!vehicle) return nullptr;
  if (auto* rb = vehicle->get_component<gw::Rigidbody>()) return rb;
  return vehicle->get_component_in_children<gw::Rigidbody>(true);
}

void freeze(gw::SceneObject* vehicle) {
  if (auto* rb = body_of(vehicle)) rb->freeze_all_constraints();
}

void release(gw::SceneObject* vehicle) {
  if (auto* rb = body_of(vehicle)) rb->release_all_constraints();
}

void set_box_collider(gw::SceneObject* o, bool on) {
  if (!o) return;
  if (auto* box = o->get_component<gw::BoxCollider>()) box->set_enabled(on);
}

void set_box_collider(const gw::Ref<gw::SceneObject>& o, bool on) { set_box_collider(o.get(), on); }

void set_renderers(gw::SceneObject* o, bool on) {
  if (!o) return;
  for (auto* r : o->get_components<gw::MeshRenderer>()) r->set_enabled(on);
}

void take_arrival(gw::SceneObject& place, gw::SceneObject& vehicle) {
  set_renderers(&place, false);
  set_box_collider(&place, false);
  gw::VehicleController::drive(&vehicle, false);
}

bool offer_waiting(const gw::SceneObject& o, Objective& out) {
  if (!o.active_in_hierarchy() || o.destroyed()) return false;
  const auto* box = o.get_component<gw::BoxCollider>();
  if (!box || !box->enabled()) return false;
  // Clears what an earlier offer left in out. The early returns above leave out untouched.
  out = Objective{};
  out.target = &o;
  return true;
}

bool offer_piece(const gw::SceneObject& piece, bool carried, std::string_view place_tag, Objective& out) {
  if (!carried) return offer_waiting(piece, out);
  out = Objective{};
  // Nearest is measured from the piece. When no place is found, out has already been reset, so
  // here a false result comes with a changed out.
  out.target = ObjectiveLine::nearest_with_tag(place_tag, piece);
  return out.target != nullptr;
}

void attach(gw::SceneObject& piece, gw::SceneObject& holder) { piece.set_parent(&holder, true); }

void complete_level(gw::Engine& engine) {
  if (GameManager* gm = GameManager::of(engine)) gm->LevelComplete();
}

gw::Sequence complete_level_after(gw::Engine& engine, double seconds) {
  // The engine is held by reference across this wait, so it has to outlive the sequence.
  co_await gw::wait_seconds(seconds);
  complete_level(engine);
}

void set_down(gw::Component& task, gw::SceneObject& holder, glm::vec3 position, glm::vec3 euler) {
  constexpr float kSeconds = 1.0f;  // onto the bed or into the trench
  set_box_collider(&task.object(), false);
  // Has to come before the tweens, because their targets are in the new parent's space.
  attach(task.object(), holder);
  task.tween_local_position(task.object(), position, kSeconds);
  task.tween_local_euler(task.object(), euler, kSeconds);
}

void check_chain_pipe(gw::SceneCheck& out, const gw::Component& task, bool is_last,
                      const gw::Ref<gw::SceneObject>& next) {
  if (!task.object().get_component<gw::BoxCollider>()) out.problem(task, "the pipe needs a BoxCollider");
  if (!is_last && !next) out.problem(task, "next is not set and the pipe is not the last");
  // Tested for the last pipe too: next may be unset there, but one that is set still needs a
  // collider.
  if (next && !next->get_component<gw::BoxCollider>()) out.problem(task, next->path() + " has no BoxCollider");
}

bool hang_under_magnet(gw::Component& task, gw::SceneObject& magnet) {
  static const glm::vec3 kUnderMagnet(-0.24f, -3.11f, 0.0f);  // m, local to the magnet's parent
  static const glm::vec3 kHanging(0.0f, 0.0f, 0.0f);          // degrees
  constexpr float kSeconds = 1.0f;
  // The piece becomes a sibling of the magnet, so the offset counts from the magnet's parent.
  // Returning here leaves the piece unchanged. Unlike set_down, the collider is not switched off.
  gw::SceneObject* holder = magnet.parent();
  if (!holder) return false;
  attach(task.object(), *holder);
  task.tween_local_position(task.object(), kUnderMagnet, kSeconds);
  task.tween_local_euler(task.object(), kHanging, kSeconds);
  return true;
}

}  // namespace pipeline
