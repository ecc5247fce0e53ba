/*
 * Runs the hints as a series whose position is count. A handler passes its index to close_hint,
 * which acts only when that is the current step: it hides the panel, raises count and starts a
 * timed sequence. When the wait ends, the sequence opens the panel count then points to or, after
 * the last step, reports the mission done.
 */
#include "game_flow/tutorial.hpp"

#include <string>

#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"
#include "tasks/pipeline/mission_ai.hpp"

namespace {
constexpr int kTutorialLevel = 1;
}

void Tutorial::on_start() {
  count = 0;
  show_hint(0);
}

void Tutorial::show_hint(int index) {
  // An index outside the list is passed over, so with too few panels the steps still count, only
  // without a card.
  if (index >= 0 && index < static_cast<int>(tutorials.size()))
    gw::set_active(tutorials[static_cast<std::size_t>(index)], true);
}

void Tutorial::close_hint(int index) {
  // With count at 2, a call for hint 1 or 3 ends here, so repeated or early use of a control
  // neither closes a hint twice nor skips one.
  if (Preferences::Instance().Level() != kTutorialLevel || count != index) return;
  if (index >= 0 && index < static_cast<int>(tutorials.size()))
    gw::set_active(tutorials[static_cast<std::size_t>(index)], false);
  // Raised at once, not after the wait, so the next control already counts before its card is up.
  count = index + 1;
  gw::trace::event("hint", {{"step", count}});  // hints are counted from 1, as the cards are
  start_sequence(next_hint_later(count));
}

gw::Sequence Tutorial::next_hint_later(int reached) {
  co_await gw::wait_seconds(kNextHintSeconds);
  // Reads count as it is now, not reached: if hints 0 and 1 close half a second apart, the first
  // wait already opens panel 2 and the second merely sets it active again.
  if (count != kHints) {
    show_hint(count);
  } else if (reached == kHints) {
    // Only the last step's wait ends the mission: with quick hands an earlier step's wait can
    // also run out after the series is done, and the mission must hear of it once.
    if (MissionAI* mission = engine().find_component<MissionAI>()) mission->MissionDone();
  }
}

void Tutorial::CharacterMove() {
  gw::log::write("First Click" + std::to_string(Preferences::Instance().Level()));
  close_hint(0);
}
void Tutorial::CharacterRotate() { close_hint(1); }
void Tutorial::PickUpCar() { close_hint(2); }
void Tutorial::GunAimSet() { close_hint(3); }
void Tutorial::ShootFire() { close_hint(4); }
void Tutorial::PlayerHealth() { close_hint(5); }
void Tutorial::MissionHelp() { close_hint(6); }
void Tutorial::MissionKey() { close_hint(7); }
void Tutorial::Radar() { close_hint(8); }

void Tutorial::check(gw::SceneCheck& out) const {
  if (tutorials.size() != static_cast<std::size_t>(kHints))
    out.problem(*this,
                "tutorials needs " + std::to_string(kHints) + " hint panels, has " + std::to_string(tutorials.size()));
}

GW_COMPONENT(Tutorial, [](gw::TypeBuilder<Tutorial>& t) {
  t.field("tutorials", &Tutorial::tutorials);
  t.field("count", &Tutorial::count).runtime();
  t.method("CharacterMove", &Tutorial::CharacterMove);
  t.method("CharacterRotate", &Tutorial::CharacterRotate);
  t.method("PickUpCar", &Tutorial::PickUpCar);
  t.method("GunAimSet", &Tutorial::GunAimSet);
  t.method("ShootFire", &Tutorial::ShootFire);
  t.method("PlayerHealth", &Tutorial::PlayerHealth);
  t.method("MissionHelp", &Tutorial::MissionHelp);
  t.method("MissionKey", &Tutorial::MissionKey);
  t.method("Radar", &Tutorial::Radar);
});
