#pragma once
// The level choice: locks the level buttons beyond the highest open level, stores the chosen
// level and goes on to the loading screen; also switches between the mode panels.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class AudioSource;
class Button;
class SceneObject;
}  // namespace gw

class LevelSelection : public gw::Component {
public:
  std::string BtnClickClip;
  gw::Ref<gw::AudioSource> srcBtnClick;
  std::vector<gw::Ref<gw::Button>> levels;  // index k is level k+1; each has a child "lock" with an Image
  std::string lockSprite;
  bool multipleLocks = false;
  std::vector<std::string> multipleLockSprite;
  gw::Ref<gw::SceneObject> ModeSelection;
  gw::Ref<gw::SceneObject> RepairModePanel;
  gw::Ref<gw::SceneObject> NewPipelineModePanel;
  gw::Ref<gw::SceneObject> mode3;
  gw::Ref<gw::SceneObject> mode4;

  void on_start() override;
  void check(gw::SceneCheck& out) const override;

  void btnSelectLevel(int levelNum);
  void btn_back();
  void RepairMode();
  void NewPipelineMode();
  void Mode3();
  void Mode4();
  void ModeBack();
  void startDialog();

private:
  gw::Sequence load_next_frame();
};
