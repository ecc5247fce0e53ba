/*
 * Runs the level choice. on_start compares each button's place in the list with the unlocked count
 * and shows it open or locked. A chosen level goes into Preferences, where the game scene picks it
 * up after the loading screen. The mode methods share five panels, and each method sets all five
 * so that exactly one is left open, whichever was showing before.
 */
#include "game_flow/level_selection.hpp"

#include "ads/orvex_sdk.hpp"
#include "game_flow/flow_names.hpp"
#include "game_flow/preferences.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"

void LevelSelection::on_start() {
  srcBtnClick = gw::Ref<gw::AudioSource>(&object().add_component<gw::AudioSource>());
  // The player may arrive with time still slowed or frozen, so normal speed is restored.
  engine().time().set_time_scale(1);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    gw::Button* button = levels[k].get();
    // An empty entry is skipped but keeps its place, so the buttons after it keep their level
    // numbers.
    if (!button) continue;
    gw::SceneObject* lock = button->object().find_child("lock");
    // With LevelUnlock() at 3, k = 0, 1 and 2 (levels 1 to 3) are open and k = 3 is the first
    // locked one.
    if (static_cast<int>(k) > Preferences::Instance().LevelUnlock() - 1) {
      button->set_enabled(false);
      // The lock is given a picture but not switched on, so the scene must keep it active. With
      // multipleLocks each button has its own picture, and one beyond the end of the list gets an
      // empty name.
      if (lock)
        if (auto* image = lock->get_component<gw::Image>())
          image->sprite =
              multipleLocks ? (k < multipleLockSprite.size() ? multipleLockSprite[k] : std::string()) : lockSprite;
    } else {
      button->set_enabled(true);
      // The button is enabled explicitly, so an open level can be chosen even if the scene has its
      // button disabled.
      if (lock) lock->set_active(false);
    }
  }
  OrvexSdk::AskSequence(engine(), 0);
}

// Expects the level number counted from 1, as Preferences stores it, not the index of the button.
// The number is not compared with the unlocked count here; a locked level is held back by its
// disabled button.
void LevelSelection::btnSelectLevel(int levelNum) {
  Preferences::Instance().Level(levelNum);
  start_sequence(load_next_frame());
}

// The load waits for the next frame, so the click that asked for it is dealt with before the scene
// changes.
gw::Sequence LevelSelection::load_next_frame() {
  co_await gw::next_frame();
  engine().load_scene(scenes::kLoadingScene);
}

void LevelSelection::btn_back() { engine().load_scene(scenes::kMainMenu); }

// A new panel would have to be added to all five mode methods, as none of them knows which panel
// was open.
void LevelSelection::RepairMode() {
  gw::set_active(ModeSelection, false);
  gw::set_active(RepairModePanel, true);
  gw::set_active(NewPipelineModePanel, false);
  gw::set_active(mode3, false);
  gw::set_active(mode4, false);
}

void LevelSelection::NewPipelineMode() {
  gw::set_active(mode3, false);
  gw::set_active(mode4, false);
  gw::set_active(ModeSelection, false);
  gw::set_active(RepairModePanel, false);
  gw::set_active(NewPipelineModePanel, true);
}

void LevelSelection::Mode3() {
  gw::set_active(ModeSelection, false);
  gw::set_active(RepairModePanel, false);
  gw::set_active(NewPipelineModePanel, false);
  gw::set_active(mode4, false);
  gw::set_active(mode3, true);
}

void LevelSelection::Mode4() {
  gw::set_active(ModeSelection, false);
  gw::set_active(RepairModePanel, false);
  gw::set_active(NewPipelineModePanel, false);
  gw::set_active(mode3, false);
  gw::set_active(mode4, true);
}

// Of the five, this is the one that opens ModeSelection again.
void LevelSelection::ModeBack() {
  // Back to the mode choice with every level panel closed. (Leaving the third and fourth
  // panels open would lay their buttons over the mode choice.)
  gw::set_active(ModeSelection, true);
  gw::set_active(RepairModePanel, false);
  gw::set_active(NewPipelineModePanel, false);
  gw::set_active(mode3, false);
  gw::set_active(mode4, false);
}

void LevelSelection::startDialog() {}

// Reports what on_start would pass over in silence: a button without a lock picture still works,
// but the player could not see that it is locked.
void LevelSelection::check(gw::SceneCheck& out) const {
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const gw::Button* b = levels[k].get();
    if (!b) continue;
    const gw::SceneObject* lock = b->object().find_child("lock");
    if (!lock || !lock->get_component<gw::Image>())
      out.problem(*this, b->object().path() + " needs a child \"lock\" with an Image");
  }
  if (multipleLocks && multipleLockSprite.size() < levels.size())
    out.problem(*this, "multipleLockSprite needs a picture for every level button");
}

GW_COMPONENT(LevelSelection, [](gw::TypeBuilder<LevelSelection>& t) {
  using L = LevelSelection;
  t.field("BtnClickClip", &L::BtnClickClip);
  t.field("srcBtnClick", &L::srcBtnClick).runtime();
  t.field("levels", &L::levels);
  t.field("lockSprite", &L::lockSprite);
  t.field("multipleLocks", &L::multipleLocks);
  t.field("multipleLockSprite", &L::multipleLockSprite);
  t.field("ModeSelection", &L::ModeSelection);
  t.field("RepairModePanel", &L::RepairModePanel);
  t.field("NewPipelineModePanel", &L::NewPipelineModePanel);
  // Optional, so a scene may do without the third and fourth modes.
  t.field("mode3", &L::mode3).optional();
  t.field("mode4", &L::mode4).optional();
  t.method("btnSelectLevel", &L::btnSelectLevel);
  t.method("btn_back", &L::btn_back);
  t.method("RepairMode", &L::RepairMode);
  t.method("NewPipelineMode", &L::NewPipelineMode);
  t.method("Mode3", &L::Mode3);
  t.method("Mode4", &L::Mode4);
  t.method("ModeBack", &L::ModeBack);
  t.method("startDialog", &L::startDialog);
});
