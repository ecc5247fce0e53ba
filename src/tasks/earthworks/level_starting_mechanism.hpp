#pragma once
// Level set-up of the pipeline campaign: at scene start, makes the stored level's machine the
// one the player drives, shows its panels and camera, places the props the level's tasks need
// and shows the first instruction.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class LevelStartingMechanism : public gw::Component {
public:
  gw::Ref<gw::SceneObject> map;
  gw::Ref<gw::SceneObject> Excavator;
  gw::Ref<gw::SceneObject> Buldozer;  // placed in levels 1 and 2, never driven from here
  gw::Ref<gw::SceneObject> MobileMagnetCrane;
  gw::Ref<gw::SceneObject> MagnetPicker;
  gw::Ref<gw::SceneObject> Van;
  gw::Ref<gw::SceneObject> Loader;
  gw::Ref<gw::SceneObject> Mixture;
  gw::Ref<gw::SceneObject> ExcavatorCam;
  gw::Ref<gw::SceneObject> BuldozerCam;
  gw::Ref<gw::SceneObject> MobileMagnetCraneCam;
  gw::Ref<gw::SceneObject> MagnetPickerCam;
  gw::Ref<gw::SceneObject> VanCam;
  gw::Ref<gw::SceneObject> LoaderCam;
  gw::Ref<gw::SceneObject> MixtureCam;
  gw::Ref<gw::SceneObject> Lev2Indicator;
  gw::Ref<gw::SceneObject> Lev2Pipe;
  gw::Ref<gw::SceneObject> Lev4Pipe;
  gw::Ref<gw::SceneObject> Lev7Indicator;
  gw::Ref<gw::SceneObject> Lev8Pipes;
  gw::Ref<gw::SceneObject> RuntimeInstruct;
  gw::Ref<gw::SceneObject> VehicleCtrl;
  gw::Ref<gw::SceneObject> ExcCtrl;
  gw::Ref<gw::SceneObject> PickerCtrl;

  void on_start() override;
  void Map(gw::SceneObject* target);
  void check(gw::SceneCheck& out) const override;

private:
  void instruction(const char* text, int seconds);
};
