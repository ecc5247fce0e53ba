#pragma once
// Scene snippets for the HUD and mission tests: a game manager with the panels it switches,
// as objects to splice into a scene's "objects" list, and a fixture that loads a snippet and
// measures time from the load.

#include <string>

#include "game_test_support.hpp"
#include "platform/ui/text.hpp"

namespace gw::test {

// "/Canvas/pnGameOver" turns on when the level is failed.
inline std::string game_manager_objects() {
  return R"(
    {"name": "Canvas", "children": [
      {"name": "pnGamePlay"},
      {"name": "pnLevelComplete", "active": false, "children": [{"name": "btnNext"}]},
      {"name": "pnGameOver", "active": false},
      {"name": "pnPause", "active": false},
      {"name": "pnPleaseWait", "active": false}]},
    {"name": "GameManager", "components": [{"type": "GameManager",
      "pnLevelComplete": "/Canvas/pnLevelComplete", "pnGamePlay": "/Canvas/pnGamePlay",
      "pnGameOver": "/Canvas/pnGameOver", "pnPause": "/Canvas/pnPause",
      "nextButton": "/Canvas/pnLevelComplete/btnNext", "pnPleaseWait": "/Canvas/pnPleaseWait"}]})";
}

class SnippetFixture : public GameFixture {
protected:
  // Loads `objects` (the inside of a scene's "objects" list) and runs the first frame.
  void start(const std::string& objects) {
    ASSERT_TRUE(engine.load_scene_json("{\"objects\": [" + objects + "]}"));
    t0_ = engine.time().real_time();
    engine.frame(kFrame);
  }
  // Runs frames until `t` seconds of real time have passed since the load.
  void to(double t) { run_for(engine, t0_ + t - engine.time().real_time()); }
  bool on(const std::string& path) { return obj(path).active_self(); }
  std::string text(const std::string& path) { return obj(path).get_component<Text>()->text; }
  bool failed() { return obj("/Canvas/pnGameOver").active_self(); }

  double t0_ = 0;
};

}  // namespace gw::test
