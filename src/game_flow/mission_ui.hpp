#pragma once
// The briefing panel: at scene start it shows the briefing of the level being played, with the
// game frozen (time scale 0) until the player closes it. The open button shows it again and
// freezes the game again.

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class SceneObject;
class Text;
}  // namespace gw

class MissionUI : public gw::Component {
public:
  gw::Ref<gw::Text> txtMission;  // the briefing text
  gw::Ref<gw::SceneObject> panelMission;
  std::vector<std::string> missions;  // briefing of level N at index N-1

  void on_start() override;

  void btnCloseBriefing();
  void btnOpenBriefing();
};
