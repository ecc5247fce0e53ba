#pragma once
// A small career game scene for the task components: a game manager with its panels and a level
// manager over 20 level roots, so that a finished task really completes the level (the unlocked
// level goes up), plus whatever a test lays out. Contacts are delivered the way the physics world
// delivers them: to the live components of both objects, each told the other's collider.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game_flow/game_manager.hpp"
#include "game_test_support.hpp"
#include "platform/physics/collider.hpp"

namespace gw::test {

class CareerTask : public GameFixture {
protected:
  // Loads the scene and plays `level`: `in_level[i]` holds the JSON object entries (comma
  // separated) placed under the root of level i + 1, `roots` those placed beside the managers.
  void play(int level, const std::vector<std::string>& in_level, const std::string& roots = "") {
    ASSERT_NO_FATAL_FAILURE(play_levels(level, 20, in_level, roots, ""));
  }

  // The same for a title of `level_count` levels, with `canvas_extra` (JSON object entries, each
  // after a comma) on the canvas beside the game manager's panels.
  void play_levels(int level, int level_count, const std::vector<std::string>& in_level, const std::string& roots,
                   const std::string& canvas_extra) {
    std::string levels;
    std::string level_paths;
    for (int n = 1; n <= level_count; ++n) {
      const std::string name = "Level " + std::to_string(n);
      const std::size_t i = static_cast<std::size_t>(n - 1);
      const std::string inside = i < in_level.size() ? in_level[i] : "";
      levels += std::string(n > 1 ? "," : "") + R"({"name": ")" + name + R"(", "active": false, "children": [)" +
                inside + "]}";
      level_paths += std::string(n > 1 ? "," : "") + "\"/Levels/" + name + "\"";
    }
    const std::string scene = R"({"objects": [
      {"name": "Canvas", "children": [
        {"name": "pnGamePlay"},
        {"name": "pnLevelComplete", "active": false, "children": [{"name": "btnNext"}]},
        {"name": "pnGameOver", "active": false}, {"name": "pnPause", "active": false},
        {"name": "pnPleaseWait", "active": false})" +
                              canvas_extra + R"(]},
      {"name": "GameManager", "components": [{"type": "GameManager",
        "pnLevelComplete": "/Canvas/pnLevelComplete", "pnGamePlay": "/Canvas/pnGamePlay",
        "pnGameOver": "/Canvas/pnGameOver", "pnPause": "/Canvas/pnPause",
        "nextButton": "/Canvas/pnLevelComplete/btnNext", "pnPleaseWait": "/Canvas/pnPleaseWait"}]},
      {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [)" +
                              level_paths + R"(]}]},
      {"name": "Levels", "children": [)" +
                              levels + "]}" + (roots.empty() ? "" : "," + roots) + "]}";
    store_progress(level, level);
    engine.set_assets_dir(GW_ASSETS_DIR);  // the game's own prefabs (the pre-broken rock)
    log.clear();
    ASSERT_TRUE(engine.load_scene_json(scene, "Game"));
    engine.frame(kFrame);  // scene start: the level manager switches the level's root on
    engine.frame(kFrame);  // the level's own components start
    ASSERT_TRUE(log.contains("level " + std::to_string(level)));
    for (const std::string& line : log.lines()) {  // the layout loaded whole
      ASSERT_EQ(line.find("scene Game:"), std::string::npos) << line;
      ASSERT_EQ(line.find("unknown component type"), std::string::npos) << line;
    }
    log.clear();
  }

  // The title's real game scene at `level`, started: the level manager has switched the level's
  // root on and the level's components have started; the scene and its prefabs loaded whole.
  void start_real_level(const std::string& title, int level) {
    store_progress(level, level);
    log.clear();
    ASSERT_NO_FATAL_FAILURE(load(title));
    engine.frame(kFrame);
    engine.frame(kFrame);
    for (const std::string& line : log.lines()) {
      ASSERT_EQ(line.find("scene Game:"), std::string::npos) << line;
      ASSERT_EQ(line.find("prefab"), std::string::npos) << line;
      ASSERT_EQ(line.find("unknown component type"), std::string::npos) << line;
    }
  }

  // A contact that begins between `a` and `b`. Nothing happens when either is off or has no
  // enabled collider, as with the physics world.
  void touch(SceneObject& a, SceneObject& b) {
    Collider* ca = a.get_component<Collider>();
    Collider* cb = b.get_component<Collider>();
    if (!ca || !cb) throw std::runtime_error("a contact needs two colliders: " + a.path() + ", " + b.path());
    if (!a.active_in_hierarchy() || !b.active_in_hierarchy() || !ca->enabled() || !cb->enabled()) return;
    tell(a, *cb);
    tell(b, *ca);
  }
  void touch(const std::string& a, const std::string& b) { touch(obj(a), obj(b)); }

  GameManager& game() {
    GameManager* gm = GameManager::Instance();
    if (!gm) throw std::runtime_error("no game manager");
    return *gm;
  }
  // The level has been completed and its completion sequence has raised the unlocked level.
  bool completed() { return game().isCompleted; }
  int unlocked() const { return Preferences::Instance().LevelUnlock(); }

  // Whether the object at `path` still exists (destroyed objects go at the end of the frame).
  bool exists(const std::string& path) const { return engine.find_path(path) != nullptr; }
  bool on(const std::string& path) { return obj(path).active_self(); }

  template <class T>
  T& component(const std::string& path) {
    T* c = obj(path).get_component<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

  // The log lines written since the last call.
  std::vector<std::string> take_log() {
    std::vector<std::string> out = log.lines();
    log.clear();
    return out;
  }

private:
  static void tell(SceneObject& o, Collider& other) {
    const auto components = o.components();  // a contact may add or remove components
    for (const auto& c : components)
      if (c->started() && c->is_active_and_enabled()) c->on_trigger_enter(other);
  }
};

// "x" repeated as JSON object entries: {"name": "<prefix>1", ...}, {"name": "<prefix>2", ...}.
inline std::string numbered(const std::string& prefix, int n, const std::string& rest) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += std::string(i > 1 ? "," : "") + R"({"name": ")" + prefix + std::to_string(i) + "\"" +
           (rest.empty() ? "" : ", " + rest) + "}";
  return out;
}

}  // namespace gw::test
