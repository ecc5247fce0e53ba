/*
 * Runs the main menu. on_start undoes what a level may have left behind, paused sound and a
 * changed time scale, and makes the audio source that PlaySound uses. The button methods play the
 * click first and then do their work, so the sound is requested before a scene change or quit.
 */
#include "game_flow/main_menu_ui.hpp"

#include "ads/orvex_sdk.hpp"
#include "game_flow/flow_names.hpp"
#include "game_flow/preferences.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/type_info.hpp"

void MainMenuUI::on_start() {
  OrvexSdk::AskSplashAd(engine());
  srcBtnClick = gw::Ref<gw::AudioSource>(&object().add_component<gw::AudioSource>());
  gw::set_active(TemporaryLoading, false);
  gw::Audio::resume_all();  // a level-complete leaves it paused
  engine().time().set_time_scale(1);
  Preferences& p = Preferences::Instance();
  // Stored first and read back below: a stored 7 becomes 8, and the test then holds, as it does
  // again at 16 and 24.
  p.RateUs(p.RateUs() + 1);
  gw::log::write(std::to_string(p.RateUs()));
  if (p.RateUs() % 8 == 0) gw::log::write("in rateus");
  OrvexSdk::AskBanner(engine());
}

void MainMenuUI::on_ui_draw() { OrvexSdk::AskSplashAd(engine()); }

void MainMenuUI::PlaySound() {
  // The source is made in on_start, so a call before that does nothing.
  if (!srcBtnClick) return;
  // Set on every click, so a changed BtnClickClip is used from the next one.
  srcBtnClick->clip = BtnClickClip;
  srcBtnClick->play();
}

void MainMenuUI::btn_Play() {
  PlaySound();
  // Switched on before the load is requested, to cover the menu meanwhile.
  gw::set_active(TemporaryLoading, true);
  engine().load_scene(scenes::kLevelSelection);
}

void MainMenuUI::btn_More_Fun() {
  PlaySound();
  OrvexSdk::AskMoreFun(engine());
}

void MainMenuUI::btn_rate_Now() {
  PlaySound();
  OrvexSdk::AskRateUs(engine());
}

void MainMenuUI::btn_RemoveAds() { PlaySound(); }

void MainMenuUI::btn_Quit() {
  PlaySound();
  gw::App::request_quit();
}

GW_COMPONENT(MainMenuUI, [](gw::TypeBuilder<MainMenuUI>& t) {
  t.field("BtnClickClip", &MainMenuUI::BtnClickClip);
  t.field("srcBtnClick", &MainMenuUI::srcBtnClick).runtime();
  t.field("TemporaryLoading", &MainMenuUI::TemporaryLoading);
  t.method("btn_Play", &MainMenuUI::btn_Play);
  t.method("btn_More_Fun", &MainMenuUI::btn_More_Fun);
  t.method("btn_rate_Now", &MainMenuUI::btn_rate_Now);
  t.method("btn_RemoveAds", &MainMenuUI::btn_RemoveAds);
  t.method("btn_Quit", &MainMenuUI::btn_Quit);
  t.method("PlaySound", &MainMenuUI::PlaySound);
});
