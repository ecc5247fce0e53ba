#pragma once
// The main menu: play, more games, rate, remove ads, quit (back to the desktop; Escape). Opening it counts a visit
// (RateUs) and brings time and sound back after a level.

#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class AudioSource;
class SceneObject;
}  // namespace gw

class MainMenuUI : public gw::Component {
public:
  std::string BtnClickClip;                   // the menu buttons' click sound
  gw::Ref<gw::AudioSource> srcBtnClick;       // made on this object when the menu starts
  gw::Ref<gw::SceneObject> TemporaryLoading;  // overlay while the level selection loads

  void on_start() override;
  void on_ui_draw() override;

  void btn_Play();
  void btn_More_Fun();
  void btn_rate_Now();
  void btn_RemoveAds();
  void btn_Quit();
  void PlaySound();
};
