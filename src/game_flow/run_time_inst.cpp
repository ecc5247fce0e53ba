/*
 * Shows a message through the object's image and its first child's text, then hides both after a
 * delay. ShowInst starts hide_after as a sequence and hands it the new value of shown_, the
 * counter by which a close tells whether its text is still the latest.
 */
#include "game_flow/run_time_inst.hpp"

#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

void RunTimeInst::ShowInst(const std::string& Inst, int time) {
  gw::SceneObject* label = object().child(0);
  if (label)
    if (auto* text = label->get_component<gw::Text>()) text->text = Inst;
  if (auto* image = object().get_component<gw::Image>()) image->set_enabled(true);
  if (label) label->set_active(true);
  last_ = Inst;
  gw::trace::event("popup", {{"text", Inst}, {"seconds", time}});
  // With 5-second texts shown at 0 and 3 seconds, the first close wakes at 5, finds shown_ at 2
  // instead of 1 and returns; the second hides the pop-up at 8.
  start_sequence(hide_after(time, ++shown_));
}

gw::Sequence RunTimeInst::hide_after(int seconds, unsigned shown) {
  co_await gw::wait_real_seconds(seconds);
  if (shown != shown_) co_return;  // a later text is up: its own call closes it
  if (auto* image = object().get_component<gw::Image>()) image->set_enabled(false);
  if (gw::SceneObject* label = object().child(0)) label->set_active(false);
  gw::trace::event("popup_hidden");
}

// ShowInst passes over a missing Image or Text silently, so the gap is reported here.
void RunTimeInst::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Image>()) out.problem(*this, "the pop-up object needs an Image");
  const gw::SceneObject* label = object().child(0);
  if (!label || !label->get_component<gw::Text>()) out.problem(*this, "child 0 needs a Text");
}

GW_COMPONENT_NO_FIELDS(RunTimeInst);
