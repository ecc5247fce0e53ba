// The player's settings: written, read back after a restart, kept apart from the progress keys,
// and a row that does not read falling back to its default with a log line.
#include "../platform/render/render_test_support.hpp"
#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "game_test_support.hpp"
#include "platform/physics/follow_camera.hpp"
#include "platform/render/minimap.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/store/settings_table.hpp"

namespace {

class SettingsStore : public gw::test::GameFixture {
protected:
  // Closes the store and the settings and opens them again, as a new run would.
  void restart() { reopen_store(); }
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
  for (const char* key : {"musicVolume", "controlSize", "graphics_quality", "minimapHeadingUp"})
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
      {"musicVolume", "loud"},   {"musicVolume", "1.5"},        {"effectsVolume", "-0.1"},
      {"effectsVolume", "0.5 "}, {"cameraSensitivity", "nan"},  {"cameraSensitivity", "0"},
      {"cameraInvert", "yes"},   {"controlSize", "0.79"},       {"controlSize", "1.41"},
      {"minimapHeadingUp", "2"}, {"graphics_quality", "ultra"}, {"graphics_quality", ""},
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
    if (key == "graphics_quality") want.graphicsQuality = d.graphicsQuality;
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

// The camera and control settings as the game scene meets them after a restart: every machine's
// camera takes the sensitivity and invert (what they do to the view is the camera's own test),
// and every on-screen control is drawn at the chosen size about its pivot and takes taps over
// all of itself as drawn, at the size a 960x540 screen shows too.
TEST_F(SettingsStore, TheCameraAndControlSettingsActInTheGameSceneAfterARestart) {
  struct Drawn {
    gw::SceneObject* object;
    gw::UiRect rect;
  };
  auto controls = [&](glm::vec2 screen) {
    std::vector<Drawn> out;
    for (const auto& e : gw::UiLayout::build(engine, screen))
      if ((e.button || e.axis_button || e.joystick) && e.object->path().find("/pnGamePlay/") != std::string::npos)
        out.push_back({e.object, e.rect});
    return out;
  };
  auto with = [](float sensitivity, bool invert, float size) {
    Settings::Values v;
    v.cameraSensitivity = sensitivity;
    v.cameraInvert = invert;
    v.controlSize = size;
    return v;
  };
  const Settings::Values cases[] = {with(2.5f, true, 1.0f), with(0.25f, false, 1.4f), with(1.0f, true, 0.8f)};
  for (const char* title : {"career", "pipeline"}) {
    for (const glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(960, 540)}) {
      SCOPED_TRACE(std::string(title) + " at " + std::to_string(int(screen.x)));
      restart();
      store_progress(1, 1);
      load(title);
      engine.frame(gw::test::kFrame);
      const std::vector<Drawn> normal = controls(screen);
      ASSERT_GE(normal.size(), 4u) << "the driving controls are up";
      for (const Settings::Values& v : cases) {
        SCOPED_TRACE("size " + std::to_string(v.controlSize));
        Settings::Instance().edit() = v;
        Settings::Instance().Save();
        restart();
        load(title);
        engine.frame(gw::test::kFrame);
        const auto cameras = engine.find_components<gw::FollowCamera>(true);
        ASSERT_FALSE(cameras.empty());
        for (const gw::FollowCamera* c : cameras) {
          EXPECT_FLOAT_EQ(c->sensitivity, v.cameraSensitivity) << c->object().path();
          EXPECT_EQ(c->invert_tilt, v.cameraInvert) << c->object().path();
        }
        gw::UiSystem ui{engine};
        ui.set_screen_size(screen);
        const std::vector<Drawn> now = controls(screen);
        ASSERT_EQ(now.size(), normal.size());
        float bottom = 0.0f;  // how much the controls along the bottom grew
        for (std::size_t i = 0; i < now.size(); ++i) {
          const Drawn& was = normal[i];
          const Drawn& is = now[i];
          SCOPED_TRACE(is.object->path());
          const float grew = is.rect.size().x / was.rect.size().x;
          EXPECT_NEAR(is.rect.size().y / was.rect.size().y, grew, 1e-3f) << "both ways alike";
          if (is.object->name() == "btnPause") {
            EXPECT_NEAR(grew, 1.0f, 1e-3f) << "the pause button keeps its size";
          } else {
            if (bottom == 0.0f) bottom = grew;
            EXPECT_NEAR(grew, bottom, 1e-3f) << "every control along the bottom grows alike";
          }
          EXPECT_GE(is.rect.min.x, -0.01f);
          EXPECT_GE(is.rect.min.y, -0.01f);
          EXPECT_LE(is.rect.max.x, screen.x + 0.01f) << "still on screen";
          EXPECT_LE(is.rect.max.y, screen.y + 0.01f) << "still on screen";
          // Taps near each corner of it as drawn reach it: nothing else covers it.
          const gw::Component* mine = ui.control_at(is.rect.center());
          ASSERT_NE(mine, nullptr);
          EXPECT_EQ(&mine->object(), is.object);
          const glm::vec2 in = glm::min(is.rect.size() * 0.1f, glm::vec2(3.0f));
          for (const glm::vec2 at :
               {is.rect.min + in, is.rect.max - in, glm::vec2(is.rect.min.x + in.x, is.rect.max.y - in.y),
                glm::vec2(is.rect.max.x - in.x, is.rect.min.y + in.y)})
            EXPECT_EQ(ui.control_at(at), mine) << "at " << at.x << ", " << at.y;
        }
        // Smaller exactly as asked; larger as far as the two bottom corners leave room for.
        if (v.controlSize <= 1.0f) EXPECT_NEAR(bottom, v.controlSize, 1e-3f);
        else EXPECT_TRUE(bottom > 1.05f && bottom <= v.controlSize + 1e-3f) << bottom;
      }
      Settings::Instance().ResetToDefaults();
    }
  }
}

// The panel from the main menu: a tap on Settings opens it with the stored values, its buttons
// step a value and save it at once, and a value stops at the end of its range.
TEST_F(SettingsStore, ThePanelFromTheMenuStepsAndSavesEachSetting) {
  use_title("career");
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  auto tap = [&](const std::string& path) { click(path); };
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

// The quality picked in the panel goes to the renderer at once (a run's --quality is only its
// start), and a reset brings back medium.
TEST_F(SettingsStore, ThePanelsGraphicsQualityGoesToTheRenderer) {
  GW_OPEN_TEST_WINDOW_OR_SKIP(window);
  gw::Renderer renderer(*window);
  renderer.set_quality(gw::Renderer::Quality::Legacy);
  engine.provide(renderer);
  use_title("career");
  ASSERT_TRUE(engine.load_scene_now("MainMenu"));
  engine.frame(gw::test::kFrame);
  auto tap = [&](const std::string& path) { click(path); };
  tap("/Canvas/Menu/btnSettings");
  EXPECT_EQ(renderer.quality(), gw::Renderer::Quality::Legacy) << "opening the panel changes nothing";
  const gw::Renderer::Quality steps[] = {gw::Renderer::Quality::High, gw::Renderer::Quality::Low,
                                         gw::Renderer::Quality::Medium, gw::Renderer::Quality::High};
  for (const gw::Renderer::Quality q : steps) {
    tap("/Canvas/Settings/Rows/Quality/Change");
    EXPECT_EQ(renderer.quality(), q);
    EXPECT_EQ(Settings::Instance().values().graphicsQuality, gw::Renderer::quality_name(q));
  }
  tap("/Canvas/Settings/Rows/Reset");
  EXPECT_EQ(renderer.quality(), gw::Renderer::Quality::Medium);
  engine.withdraw(renderer);
}
