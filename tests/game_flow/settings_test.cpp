// The player's settings: written, read back after a restart, kept apart from the progress keys,
// and a row that does not read falling back to its default with a log line.
#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "game_test_support.hpp"
#include "platform/render/minimap.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/store/settings_table.hpp"

namespace {

class SettingsStore : public gw::test::GameFixture {
protected:
  // Closes the store and the settings and opens them again, as a new run would.
  void restart() {
    Settings::Forget();
    Preferences::Forget();
    gw::KeyValueStore::close_global();
    gw::KeyValueStore::open_global(store_path_);
  }
  static Settings::Values changed() {
    Settings::Values v;
    v.musicVolume = 0.25f;
    v.effectsVolume = 0.5f;
    v.cameraSensitivity = 1.75f;
    v.cameraInvert = true;
    v.controlSize = 1.4f;
    v.minimapHeadingUp = true;
    v.graphicsQuality = "low";
    return v;
  }
};

}  // namespace

TEST_F(SettingsStore, WrittenSettingsAreReadBackAfterARestartApartFromTheProgress) {
  EXPECT_EQ(Settings::Instance().values(), Settings::Values{}) << "a fresh store has the defaults";
  Preferences::Instance().Level(3);
  Settings::Instance().edit() = changed();
  Settings::Instance().Save();
  restart();
  EXPECT_EQ(Settings::Instance().values(), changed());
  EXPECT_EQ(Preferences::Instance().Level(), 3);
  for (const char* key : {"musicVolume", "controlSize", "graphicsQuality", "minimapHeadingUp"})
    EXPECT_FALSE(gw::KeyValueStore::global().has_key(key)) << key << " is not a progress key";
  // Resetting the progress leaves the settings alone; resetting the settings leaves the progress.
  Preferences::Instance().Reset();
  restart();
  EXPECT_EQ(Settings::Instance().values(), changed());
  Preferences::Instance().Level(2);
  Settings::Instance().ResetToDefaults();
  restart();
  EXPECT_EQ(Settings::Instance().values(), Settings::Values{});
  EXPECT_EQ(Preferences::Instance().Level(), 2);
}

TEST_F(SettingsStore, ARowThatDoesNotReadFallsBackToItsDefaultAndTheOthersStay) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"musicVolume", "loud"},      {"musicVolume", "1.5"},     {"effectsVolume", "-0.1"},    {"effectsVolume", "0.5 "},
      {"cameraSensitivity", "nan"}, {"cameraSensitivity", "0"}, {"cameraInvert", "yes"},      {"controlSize", "0.79"},
      {"controlSize", "1.41"},      {"minimapHeadingUp", "2"},  {"graphicsQuality", "ultra"}, {"graphicsQuality", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
    Settings::Instance().edit() = changed();
    Settings::Instance().Save();
    {
      gw::SettingsTable table(store_path_);
      table.set(c.key, c.text);
      ASSERT_TRUE(table.flush());
    }
    restart();
    log.clear();
    const Settings::Values read = Settings::Instance().values();
    Settings::Values want = changed();
    const Settings::Values d;
    const std::string key = c.key;
    if (key == "musicVolume") want.musicVolume = d.musicVolume;
    if (key == "effectsVolume") want.effectsVolume = d.effectsVolume;
    if (key == "cameraSensitivity") want.cameraSensitivity = d.cameraSensitivity;
    if (key == "cameraInvert") want.cameraInvert = d.cameraInvert;
    if (key == "controlSize") want.controlSize = d.controlSize;
    if (key == "minimapHeadingUp") want.minimapHeadingUp = d.minimapHeadingUp;
    if (key == "graphicsQuality") want.graphicsQuality = d.graphicsQuality;
    EXPECT_EQ(read, want);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find(std::string("settings: the stored \"") + c.key + "\""), std::string::npos)
        << log.lines().front();
    restart();
  }
}

TEST_F(SettingsStore, TheGameSceneTurnsItsMinimapWithTheMachineWhenSetTo) {
  for (const bool heading_up : {true, false}) {
    SCOPED_TRACE(heading_up);
    Settings::Instance().edit().minimapHeadingUp = heading_up;
    Settings::Instance().Save();
    restart();
    store_progress(1, 1);
    load("career");
    engine.frame(gw::test::kFrame);
    const auto maps = engine.find_components<gw::Minimap>(true);
    ASSERT_FALSE(maps.empty());
    for (const gw::Minimap* m : maps) EXPECT_EQ(m->heading_up, heading_up);
  }
}

// The panel from the main menu: a tap on Settings opens it with the stored values, its buttons
// step a value and save it at once, and a value stops at the end of its range.
TEST_F(SettingsStore, ThePanelFromTheMenuStepsAndSavesEachSetting) {
  use_title("career");
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  auto tap = [&](const std::string& path) {
    gw::SceneObject* o = engine.find(path);
    ASSERT_NE(o, nullptr) << path << " is not shown";
    ASSERT_TRUE(o->get_component<gw::Button>()->click()) << path;
  };
  auto value = [&](const std::string& row) {
    return engine.find("/Canvas/Settings/Rows/" + row + "/Value")->get_component<gw::Text>()->text;
  };
  EXPECT_EQ(engine.find("/Canvas/Settings"), nullptr) << "the panel starts hidden";
  tap("/Canvas/Menu/btnSettings");
  EXPECT_EQ(value("Music"), "80%");
  EXPECT_EQ(value("Quality"), "Medium");
  tap("/Canvas/Settings/Rows/Music/Up");
  tap("/Canvas/Settings/Rows/HeadingUp/Change");
  tap("/Canvas/Settings/Rows/Quality/Change");
  for (int i = 0; i < 8; ++i) tap("/Canvas/Settings/Rows/ControlSize/Up");
  EXPECT_EQ(value("Music"), "90%");
  EXPECT_EQ(value("HeadingUp"), "On");
  EXPECT_EQ(value("Quality"), "High");
  EXPECT_EQ(value("ControlSize"), "1.40x") << "held at the largest size";
  tap("/Canvas/Settings/Rows/Close");
  EXPECT_EQ(engine.find("/Canvas/Settings"), nullptr);
  restart();
  EXPECT_FLOAT_EQ(Settings::Instance().values().musicVolume, 0.9f);
  EXPECT_TRUE(Settings::Instance().values().minimapHeadingUp);
  EXPECT_EQ(Settings::Instance().values().graphicsQuality, "high");
  EXPECT_FLOAT_EQ(Settings::Instance().values().controlSize, 1.4f);
  // Reset brings back every default, saved too.
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  tap("/Canvas/Menu/btnSettings");
  tap("/Canvas/Settings/Rows/Reset");
  EXPECT_EQ(value("Music"), "80%");
  restart();
  EXPECT_EQ(Settings::Instance().values(), Settings::Values{});
}
