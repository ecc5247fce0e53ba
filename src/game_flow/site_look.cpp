/*
 * Writes the site's colour into the ground's mesh renderer each time the component is enabled; it
 * has no step on disable, so the colour stays until something else sets it.
 */
#include "game_flow/site_look.hpp"

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/render/mesh_renderer.hpp"

void SiteLook::on_enable() {
  gw::SceneObject* g = ground.get();
  auto* mesh = g ? g->get_component<gw::MeshRenderer>() : nullptr;
  if (!mesh) {
    gw::log::write(object().path() + ": SiteLook: the ground is missing or draws nothing; it keeps its colour");
    return;
  }
  mesh->color = ground_color;
}

GW_COMPONENT(SiteLook, [](gw::TypeBuilder<SiteLook>& t) {
  t.field("ground", &SiteLook::ground);
  t.field("ground_color", &SiteLook::ground_color).hint("linear RGB 0..1");
});
