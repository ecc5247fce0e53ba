#pragma once
// A game-flow fixture: a fresh progress store in a temporary folder, an engine on the real
// assets with a title's build list, and the trace and log captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/app/app.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"
#include "test_support.hpp"

namespace gw::test {

inline std::string make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "gw-test-XXXXXX").string();
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// The ad service and the ad switch as the run's first scene leaves them for the scenes after it:
// made under the title's identity and ad settings, 3 s later, their feeds read and the banner
// loaded. A scene loaded next meets them running, so its own copies of them bow out quietly.
inline void start_ads_first(Engine& e, const std::string& title) {
  auto t = Title::load(GW_ASSETS_DIR, title);
  if (!t) {
    ADD_FAILURE() << "no title " << title;
    return;
  }
  App::set_identity(t->identity);
  e.input().set_default_bindings(t->bindings);
  if (!e.load_scene_json(R"({"objects": [{"prefab": "orvex_sdk"}, {"prefab": "orvex_server_ads"}]})", "Ads"))
    ADD_FAILURE() << "the ad prefabs do not load";
  run_for(e, 3.0);
}

// What a player does when full-screen test ads are up: waits until the top one can be closed (a
// video plays to its end first) and taps the middle of its Close button where `ui` draws it,
// until none is left (at most a minute). Returns how many it closed.
inline int close_ads(Engine& e, UiSystem& ui) {
  int closed = 0;
  for (int frames = 0; frames < 3600; ++frames) {
    adnet::TestAdScreen* top = nullptr;
    int order = 0;
    for (adnet::TestAdScreen* s : e.find_components<adnet::TestAdScreen>()) {
      const Canvas* c = s->object().get_component<Canvas>();
      if (s->closing() || s->kind() != adnet::TestAdScreen::Kind::FullScreen || !c) continue;
      if (!top || c->sorting_order > order) top = s, order = c->sorting_order;
    }
    if (!top) return closed;
    const SceneObject* close = top->object().find_child("Close");
    const auto r = close && top->can_close() ? ui.rect_of(*close) : std::nullopt;
    if (r) ui.tap(r->center());
    const std::weak_ptr<Component> was = top->weak_from_this();
    e.frame(kFrame);
    const auto still = was.lock();
    if (r && (!still || static_cast<adnet::TestAdScreen*>(still.get())->closing())) ++closed;
  }
  ADD_FAILURE() << "a full-screen ad stays up";
  return closed;
}

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    store_path_ = dir_ + "/progress.sqlite3";
    KeyValueStore::open_global(store_path_);
    Preferences::Forget();
    Settings::Forget();
    Audio::resume_all();
  }
  void TearDown() override {
    Preferences::Forget();
    Settings::Forget();
    KeyValueStore::close_global();
    std::filesystem::remove_all(dir_);
  }
  // Closes the store, the progress and the settings and opens the store again, as a new run
  // on the same file would.
  void reopen_store() {
    Settings::Forget();
    Preferences::Forget();
    KeyValueStore::close_global();
    KeyValueStore::open_global(store_path_);
  }
  // Clicks the button at `path` as a tap would; fails when it is not shown or ignores taps.
  void click(const std::string& path) {
    SceneObject* o = engine.find(path);
    ASSERT_NE(o, nullptr) << path << " is not shown";
    ASSERT_TRUE(o->get_component<Button>()->click()) << path;
  }
  // Sets the stored progress, as earlier play would have left it.
  void store_progress(int level, int unlock) {
    Preferences::Instance().Level(level);
    Preferences::Instance().LevelUnlock(unlock);
  }
  // Plays as the title: its identity (ad settings, store name) and its scenes, from the real assets.
  void use_title(const std::string& title) {
    auto t = Title::load(GW_ASSETS_DIR, title);
    ASSERT_TRUE(t.has_value());
    App::set_identity(t->identity);
    engine.set_build_list(t->build_list);
    t->use_bindings(engine);
  }
  // Loads the title's scene from the real assets.
  void load(const std::string& title, const std::string& scene = "Game") {
    auto t = Title::load(GW_ASSETS_DIR, title);
    ASSERT_TRUE(t.has_value());
    engine.set_build_list(t->build_list);
    t->use_bindings(engine);
    ASSERT_TRUE(engine.load_scene_now(scene));
  }
  SceneObject& obj(const std::string& path) {
    SceneObject* o = engine.find_path(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  std::string dir_;
  std::string store_path_;
  Engine engine;
  log::Capture log;
  trace::Capture trace;
};

}  // namespace gw::test
