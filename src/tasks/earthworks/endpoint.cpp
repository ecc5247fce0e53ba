/*
 * Compares the number of pieces left with a fixed limit each frame and, once it is reached, turns
 * on the second fractured object, takes the marker off and destroys its own object.
 */
#include "tasks/earthworks/endpoint.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/render/minimap_icon.hpp"

namespace {
constexpr int kMostLeft = 13;  // chunks left when the first rock counts as broken
}  // namespace

void endpoint::on_frame() {
  // With 14 pieces left nothing happens yet; 13 or fewer set it off.
  if (pieces_left() <= kMostLeft) {
    gw::set_active(secndfractured, true);
    // The marker is not required: without one the second object still comes on and this one still
    // goes.
    if (gw::SceneObject* marker = arr.get()) {
      marker->set_active(false);
      for (gw::MinimapIcon* icon : marker->get_components<gw::MinimapIcon>()) {
        icon->set_enabled(false);  // off the map now, not at the end of the frame
        gw::Engine::current().destroy(*icon);
      }
    }
    gw::Engine::current().destroy(object());
  }
  watch_pieces();
}

// The level is ignored; returning the constant that on_frame tests keeps the two in agreement.
int endpoint::most_left(int /*level*/) const { return kMostLeft; }

void endpoint::check(gw::SceneCheck& out) const {
  if (arr && !arr->get_component<gw::MinimapIcon>()) out.problem(*this, "arr has no MinimapIcon");
}

GW_COMPONENT(endpoint, [](gw::TypeBuilder<endpoint>& t) {
  t.field("FracturedObject", &endpoint::FracturedObject).optional();
  t.field("Rock", &endpoint::Rock).optional();
  t.field("excavatordriller", &endpoint::excavatordriller).optional();
  t.field("secndfractured", &endpoint::secndfractured);
  t.field("arr", &endpoint::arr);
  t.field("count", &endpoint::count).runtime();
  t.field("totalChild", &endpoint::totalChild).runtime();
});
