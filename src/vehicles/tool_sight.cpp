/*
 * Picks the driven machine's tool once a frame and passes that one pointer, which may be null, to
 * both the ground mark and the panel fading, so the two agree. Neither keeps anything from the
 * frame before: a null tool hides the mark and brings the panels back to full alpha.
 */
#include "vehicles/tool_sight.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

// Hides the meshes of the whole branch but leaves its objects active, among them the one that
// carries this component.
void set_visible(gw::SceneObject& o, bool on) {
  for (gw::MeshRenderer* r : o.get_components<gw::MeshRenderer>()) r->visible = on;
  for (const auto& c : o.children()) set_visible(*c, on);
}

}  // namespace

gw::SceneObject* ToolSight::driven_tool() const {
  for (const auto& t : tools) {
    gw::SceneObject* tool = t.get();
    // Unset and inactive tools are passed over; of several that qualify, the first in the list
    // wins.
    if (!tool || !tool->active_in_hierarchy()) continue;
    const auto* driving = tool->get_component_in_parent<gw::VehicleController>();
    if (driving && driving->accept_input) return tool;
  }
  return nullptr;
}

void ToolSight::mark(gw::SceneObject* tool) {
  gw::PhysicsWorld* world = gw::PhysicsWorld::current();
  gw::PhysicsWorld::RaycastHit hit;
  if (tool && world) {
    const glm::vec3 from = tool->transform().world_position();
    const auto* machine = tool->get_component_in_parent<gw::VehicleController>();
    // From a tool 5 m above flat ground at height 0 the mark lands at 0.04 with the default lift,
    // which keeps it from flickering against the surface. A miss falls through to the hiding
    // below.
    if (world->raycast(from, from - glm::vec3(0.0f, reach, 0.0f), hit, machine ? &machine->object() : nullptr)) {
      transform().set_world_position(hit.point + glm::vec3(0.0f, lift, 0.0f));
      set_visible(object(), true);
      return;
    }
  }
  set_visible(object(), false);
}

void ToolSight::fade_panels(gw::SceneObject* tool) {
  gw::Engine& engine = gw::Engine::current();
  const gw::UiSystem* ui = nullptr;
  for (gw::EngineSystem* s : engine.systems())
    if (auto* u = dynamic_cast<const gw::UiSystem*>(s)) ui = u;
  const gw::Camera* camera = gw::Renderer::active_camera(engine);
  // Stays empty without a tool, a UI system or a camera, and then no panel counts as covering the
  // tool.
  std::optional<glm::vec2> at;
  if (tool && ui && camera) at = camera->screen_point(tool->transform().world_position(), ui->screen_size());
  for (const auto& p : panels) {
    gw::SceneObject* panel = p.get();
    gw::CanvasGroup* group = panel ? panel->get_component<gw::CanvasGroup>() : nullptr;
    if (!group) continue;
    bool behind = false;
    // A set point implies that ui was found, so it can be used here without another test.
    if (at && panel->active_in_hierarchy())
      if (const auto r = ui->rect_of(*panel)) behind = r->contains(*at);
    group->alpha = behind ? see_through : 1.0f;
  }
}

void ToolSight::on_frame() {
  gw::SceneObject* tool = driven_tool();
  mark(tool);
  fade_panels(tool);
}

void ToolSight::check(gw::SceneCheck& out) const {
  // Reports the panels that fade_panels would silently skip; unset entries are allowed.
  for (const auto& p : panels)
    if (p && !p->get_component<gw::CanvasGroup>()) out.problem(*this, p->path() + " has no CanvasGroup to fade");
}

GW_COMPONENT(ToolSight, [](gw::TypeBuilder<ToolSight>& t) {
  t.field("tools", &ToolSight::tools);
  t.field("panels", &ToolSight::panels);
  t.field("reach", &ToolSight::reach).hint("m");
  t.field("lift", &ToolSight::lift).hint("m");
  t.field("see_through", &ToolSight::see_through).hint("alpha 0..1");
});
