#pragma once
// Keeps the tool of the machine being driven in the player's sight.
//   - A mark on the ground under the tool, so the player can judge how high the bucket (jaw,
//     drill, magnet) hangs and where it comes down: every frame it finds, among `tools`, the one
//     whose machine accepts the player's input, casts a ray straight down from it (past the
//     machine's own colliders) and lays its own object on what the ray meets, `lift` above it.
//     With no tool driven, or no ground within `reach` below it, the mark's meshes are hidden.
//   - The `panels` (each with a CanvasGroup) go see-through, to `see_through` alpha, while the
//     tool is drawn behind them, and come back once it is clear; their buttons keep working.
// Put it on a root object of its own whose children draw the mark.

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
}

class ToolSight : public gw::Component {
public:
  std::vector<gw::Ref<gw::SceneObject>> tools;   // the machines' tools
  std::vector<gw::Ref<gw::SceneObject>> panels;  // UI branches with a CanvasGroup
  float reach = 30.0f;                           // m below the tool the ground is looked for
  float lift = 0.04f;                            // m the mark lies above the ground
  float see_through = 0.3f;                      // a panel's alpha while the tool is behind it

  void on_frame() override;
  void check(gw::SceneCheck& out) const override;

private:
  gw::SceneObject* driven_tool() const;
  void mark(gw::SceneObject* tool);
  void fade_panels(gw::SceneObject* tool);
};
