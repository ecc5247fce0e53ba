/*
 * Drives a fade by flipping two animator flags, once when FadeMe is called and back again when its
 * sequence has waited out the given seconds.
 */
#include "game_flow/fader.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

void Fader::FadeMe(int time) {
  if (auto* a = object().get_component<gw::Animator>()) {
    a->set_bool("FadeIN", true);
    a->set_bool("FadeOut", false);
  }
  // Each call starts its own reversal: after FadeMe(2), a FadeMe(5) one second later is still
  // reversed at second 2.
  start_sequence(reverse_after(time));
}

gw::Sequence Fader::reverse_after(int seconds) {
  co_await gw::wait_seconds(seconds);
  // Fetched again, since the Animator may have gone during the wait.
  if (auto* a = object().get_component<gw::Animator>()) {
    a->set_bool("FadeIN", false);
    a->set_bool("FadeOut", true);
  }
}

void Fader::check(gw::SceneCheck& out) const {
  if (!object().get_component<gw::Animator>()) out.problem(*this, "the fader needs an Animator");
}

GW_COMPONENT_NO_FIELDS(Fader);
