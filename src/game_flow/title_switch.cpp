/*
 * Derives the other title from the running one, names it on the label at scene start and requests
 * it from the app on a click.
 */
#include "game_flow/title_switch.hpp"

#include <string>

#include "platform/app/app.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/text.hpp"

// A title that is not "pipeline" counts as the career and leads to "pipeline".
const char* TitleSwitch::other_title() { return gw::App::identity().title == "pipeline" ? "career" : "pipeline"; }

void TitleSwitch::on_start() {
  // Wrapped in a string so that the text is compared, not the pointers.
  if (label) label->text = std::string(other_title()) == "pipeline" ? "Pipeline campaign" : "Excavator career";
}

void TitleSwitch::btn_SwitchTitle() { gw::App::request_title(other_title()); }

GW_COMPONENT(TitleSwitch, [](gw::TypeBuilder<TitleSwitch>& t) {
  t.field("label", &TitleSwitch::label);
  t.method("btn_SwitchTitle", &TitleSwitch::btn_SwitchTitle);
});
