#pragma once
// The test yard's set-up: one machine at a time is driven, with its follow camera on and the
// minimap following it; every other machine ignores input and its camera is off.
//
// The machine driven first is `machine` (an object name; empty: the first of `machines`), or
// the one named by the environment variable GW_YARD_MACHINE when it is set, so that a screenshot
// can be taken from any machine's camera without another scene:
//
//   GW_YARD_MACHINE=Van build/groundworks --scene Yard --screenshot /tmp/yard_van.png --frames 60
//
// While driving, the key N hands over to the next machine in the list.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class YardSetup : public gw::Component {
public:
  std::vector<gw::Ref<gw::SceneObject>> machines;  // in the order N steps through them
  gw::Ref<gw::SceneObject> map;                    // carries the Minimap
  std::string machine;                             // driven first, by name; empty: the first
  int current = -1;                                // index of the machine driven now

  static constexpr const char* kMachineVariable = "GW_YARD_MACHINE";
  static constexpr int kNextKey = 'n';

  void on_start() override;
  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

  // Drives machine `index` (wrapped into the list) and hands it the camera and the minimap.
  void select(int index);
  // The index of the machine of this name (letter case ignored), or -1.
  int index_of(const std::string& name) const;
};
