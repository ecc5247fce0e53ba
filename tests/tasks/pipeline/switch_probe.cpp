/*
 * Logs its object's name on each switch, staying silent when going off is part of being destroyed.
 */
#include "switch_probe.hpp"

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

void SwitchProbe::on_enable() { gw::log::write("on " + object().name()); }

void SwitchProbe::on_disable() {
  if (!object().destroyed()) gw::log::write("off " + object().name());
}

GW_COMPONENT_NO_FIELDS(SwitchProbe);
