/*
 * Advances the bar by elapsed time alone, not by loading progress: 0.2 per second, so a 0.1 second
 * frame adds 0.02.
 */
#include "game_flow/load.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"

void load::on_frame() {
  if (auto* bar = object().get_component<gw::Image>())
    bar->fill_amount = std::min(1.0f, bar->fill_amount + engine().time().delta() * 0.2f);
}

GW_COMPONENT_NO_FIELDS(load);
