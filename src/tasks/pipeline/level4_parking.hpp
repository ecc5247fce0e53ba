#pragma once
// The loader's parking place at the colonial house (level 4). The loader ("Loader", collider two
// levels below its root) is parked at the place's world pose; 3 s of game time later the magnet
// picker becomes the player's vehicle, with its camera and control panel, to lift the pipe off
// the loader. Fires once: the first contact switches the place's box collider off.

#include "game_flow/objective_line.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace gw {
class SceneObject;
}

class Level4Parking : public gw::Component, public ObjectiveSource {
public:
  gw::Ref<gw::SceneObject> LoaderCam;        // the loader's follow camera
  gw::Ref<gw::SceneObject> Magnetpicker;     // the magnet picker, driven on
  gw::Ref<gw::SceneObject> MagnetPickerCam;  // its follow camera
  gw::Ref<gw::SceneObject> RuntimeInstr;     // carries the instruction pop-up
  gw::Ref<gw::SceneObject> pickerCtrls;      // the magnet picker's control panel

  void on_trigger_enter(gw::Collider& other) override;
  // The objective's target: this place while its trigger waits.
  bool objective(Objective& out) const override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::Sequence picker_takes_over();
};
