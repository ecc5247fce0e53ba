#pragma once
// Level set-up of the excavator career: at scene start, picks the machine of the stored
// level's mode (standard 1-5, jaw 6-10, planner 11-15, drilling 16-20), makes it the only one
// standing and the one the player drives, and shows its arm panel and camera.

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class levelstrt : public gw::Component {
public:
  gw::Ref<gw::SceneObject> map;  // carries the minimap
  gw::Ref<gw::SceneObject> Excavator;
  gw::Ref<gw::SceneObject> jaws;
  gw::Ref<gw::SceneObject> planner;
  gw::Ref<gw::SceneObject> driler;
  gw::Ref<gw::SceneObject> ExcavatorCam;
  gw::Ref<gw::SceneObject> jawsCam;
  gw::Ref<gw::SceneObject> plannerCam;
  gw::Ref<gw::SceneObject> drillerCam;
  gw::Ref<gw::SceneObject> VehicleCtrl;  // the driving panel; left as the scene has it
  gw::Ref<gw::SceneObject> ExcCtrl;      // the arm panel

  void on_start() override;
  void Map(gw::SceneObject* target);
  void check(gw::SceneCheck& out) const override;
};
