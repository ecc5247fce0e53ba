#pragma once
// A game-flow fixture: a fresh progress store in a temporary folder, an engine on the real
// assets with a title's build list, and the trace and log captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/title.hpp"
#include "game_flow/preferences.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/trace.hpp"
#include "platform/store/key_value_store.hpp"
#include "test_support.hpp"

namespace gw::test {

inline std::string make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "gw-test-XXXXXX").string();
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

class GameFixture : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = make_temp_dir();
    ASSERT_FALSE(dir_.empty());
    store_path_ = dir_ + "/progress.sqlite3";
    KeyValueStore::open_global(store_path_);
    Preferences::Forget();
    Audio::resume_all();
  }
  void TearDown() override {
    Preferences::Forget();
    KeyValueStore::close_global();
    std::filesystem::remove_all(dir_);
  }
  // Sets the stored progress, as earlier play would have left it.
  void store_progress(int level, int unlock) {
    Preferences::Instance().Level(level);
    Preferences::Instance().LevelUnlock(unlock);
  }
  // Loads the title's scene from the real assets.
  void load(const std::string& title, const std::string& scene = "Game") {
    auto t = Title::load(GW_ASSETS_DIR, title);
    ASSERT_TRUE(t.has_value());
    engine.set_build_list(t->build_list);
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
