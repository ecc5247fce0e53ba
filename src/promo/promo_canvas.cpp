/*
 * Passes the component's own enabled state on to the UI Canvas of the same object, from both the
 * enable and the disable callback.
 */
#include "promo/promo_canvas.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/canvas.hpp"

namespace {
// An object without a UI Canvas is left as it is.
void show_canvas(const gw::SceneObject& o, bool on) {
  if (gw::Canvas* c = o.get_component<gw::Canvas>()) c->set_enabled(on);
}
}  // namespace

void PromoCanvas::on_enable() { show_canvas(object(), true); }
void PromoCanvas::on_disable() { show_canvas(object(), false); }

GW_COMPONENT(PromoCanvas, [](gw::TypeBuilder<PromoCanvas>& t) {
  t.field("sortingOrder", &PromoCanvas::sortingOrder).hint("higher is drawn on top");
});
