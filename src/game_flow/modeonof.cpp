/*
 * Switches mode buttons two to four from locked to usable as the saved progress rises, and turns a
 * tap into either a level panel or a pop-up message. on_create locks the three buttons, then
 * on_frame reads the stored LevelUnlock and opens those whose threshold is reached. The btn
 * methods hide this object and show a level panel; the btnlock methods go through show to the
 * RunTimeInst on run.
 */
#include "game_flow/modeonof.hpp"

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/button.hpp"

namespace {
void open(const gw::Ref<gw::Button>& b) {
  if (b) b->interactable = true;
}
}  // namespace

// Button one is left alone, since no threshold guards it.
void modeonof::on_create() {
  for (const auto* b : {&two, &three, &four})
    if (*b) (*b)->interactable = false;
}

void modeonof::on_frame() {
  // Opens only: nothing closes again while the scene is shown.
  const int unlock = Preferences::Instance().LevelUnlock();
  // The thresholds are separate checks, so an unlock of 12 opens two and three in one pass and
  // leaves four locked.
  if (unlock >= 6) {
    open(two);
    gw::set_active(btn1lock, false);
  }
  if (unlock >= 11) {
    open(three);
    gw::set_active(btn2lock, false);
  }
  if (unlock >= 16) {
    open(four);
    gw::set_active(btn3lock, false);
  }
}

void modeonof::btn1() {
  object().set_active(false);
  gw::set_active(fivelevel, true);
}
void modeonof::btn2() {
  object().set_active(false);
  gw::set_active(tenlevel, true);
}
void modeonof::btn3() {
  object().set_active(false);
  gw::set_active(fifteenlevel, true);
}
void modeonof::btn4() {
  object().set_active(false);
  gw::set_active(twentylevel, true);
}

// Does nothing when run is unset or has no RunTimeInst; otherwise asks for 5 seconds on screen.
void modeonof::show(const char* message) {
  if (!run) return;
  if (auto* popup = run->get_component<RunTimeInst>()) popup->ShowInst(message, 5);
}

void modeonof::btnlock1() { show("First Complete Excavator Mode to unlock this mode  "); }
void modeonof::btnlock2() { show(" Frist Complete Jaw Excavator Mode to unlock this mode"); }
void modeonof::btnlock3() { show("First Complete planner Excavator Mode to unlock this mode "); }

GW_COMPONENT(modeonof, [](gw::TypeBuilder<modeonof>& t) {
  t.field("fivelevel", &modeonof::fivelevel);
  t.field("tenlevel", &modeonof::tenlevel);
  t.field("fifteenlevel", &modeonof::fifteenlevel);
  t.field("twentylevel", &modeonof::twentylevel);
  t.field("one", &modeonof::one);
  t.field("two", &modeonof::two);
  t.field("three", &modeonof::three);
  t.field("four", &modeonof::four);
  t.field("btn1lock", &modeonof::btn1lock);
  t.field("btn2lock", &modeonof::btn2lock);
  t.field("btn3lock", &modeonof::btn3lock);
  t.field("run", &modeonof::run);
  t.method("btn1", &modeonof::btn1);
  t.method("btn2", &modeonof::btn2);
  t.method("btn3", &modeonof::btn3);
  t.method("btn4", &modeonof::btn4);
  t.method("btnlock1", &modeonof::btnlock1);
  t.method("btnlock2", &modeonof::btnlock2);
  t.method("btnlock3", &modeonof::btnlock3);
});
