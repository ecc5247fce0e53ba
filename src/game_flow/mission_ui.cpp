/*
 * Opens the level's briefing over a frozen game and lets the buttons close and reopen it. Panel
 * and time scale change together: time stands still while the briefing is open.
 */
#include "game_flow/mission_ui.hpp"

#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/text.hpp"

void MissionUI::on_start() {
  gw::set_active(panelMission, true);
  // A level without a briefing keeps the text the scene gives the panel.
  const int index = Preferences::Instance().Level() - 1;
  // Level 1 reads missions[0]. A stored level of 0 gives -1, which is ruled out before the cast to
  // an unsigned index.
  if (txtMission && index >= 0 && index < static_cast<int>(missions.size()))
    txtMission->text = missions[static_cast<std::size_t>(index)];
  // Play begins when btnCloseBriefing sets the scale back to 1.
  time().set_time_scale(0);
}

void MissionUI::btnCloseBriefing() {
  gw::set_active(panelMission, false);
  time().set_time_scale(1);
}

// The text is not set again; the panel still holds what on_start gave it.
void MissionUI::btnOpenBriefing() {
  gw::set_active(panelMission, true);
  time().set_time_scale(0);
}

GW_COMPONENT(MissionUI, [](gw::TypeBuilder<MissionUI>& t) {
  t.field("txtMission", &MissionUI::txtMission);
  t.field("panelMission", &MissionUI::panelMission);
  t.field("missions", &MissionUI::missions);
  t.method("btnCloseBriefing", &MissionUI::btnCloseBriefing);
  t.method("btnOpenBriefing", &MissionUI::btnOpenBriefing);
});
