// Rebinding keys in the Settings panel: pick a control, press a key, it is bound (a key another
// control holds is swapped, one the screens keep is refused, each said on the panel); the keys
// survive a restart in the settings table, a stored key that cannot be had falls back to the
// default with a log line, and reset brings back the title's keys. The pause panel and the
// on-screen buttons show the keys in force.
#include <SDL.h>

#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "game_test_support.hpp"
#include "platform/input/keyboard_feeder.hpp"
#include "platform/store/key_value_store.hpp"
#include "platform/store/settings_table.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

namespace {

class KeyRebinding : public gw::test::GameFixture {
protected:
  // A new run on the same store: the settings read again and the title's keys put in force.
  void restart() {
    reopen_store();
    engine.input().reset();
    ASSERT_NO_FATAL_FAILURE(use_title("career"));
  }
  std::string key_of(const std::string& control) {
    const gw::Bindings::Key* k = engine.input().bindings().control(control);
    return k ? k->key : "(none)";
  }
  void tap(const std::string& path) { click(path); }
  std::string text(const std::string& path) {
    gw::SceneObject* o = engine.find(path);
    return o ? o->get_component<gw::Text>()->text : "(not shown)";
  }
  // Opens the panel from the main menu and steps the Keys row to the control labelled `label`.
  void pick(const std::string& label) {
    if (!engine.find("/Canvas/Settings")) {
      ASSERT_TRUE(engine.load_scene_now("MainMenu"));
      engine.frame(gw::test::kFrame);
      ASSERT_NO_FATAL_FAILURE(tap("/Canvas/Menu/btnSettings"));
    }
    for (std::size_t i = 0; i <= engine.input().bindings().keys.size(); ++i) {
      if (text("/Canvas/Settings/Rows/Keys/Value").rfind(label + ":", 0) == 0) return;
      ASSERT_NO_FATAL_FAILURE(tap("/Canvas/Settings/Rows/Keys/Next"));
    }
    FAIL() << "no control " << label << " on the Keys row";
  }
  // Change, then a key as the window hands it over while the panel waits for one.
  void press_for_it(const char* key) {
    ASSERT_NO_FATAL_FAILURE(tap("/Canvas/Settings/Rows/Keys/Change"));
    EXPECT_TRUE(engine.input().grabbing_key());
    EXPECT_TRUE(engine.input().offer_key(key)) << "the panel takes the key, nothing else";
    engine.frame(gw::test::kFrame);
  }
};

TEST_F(KeyRebinding, BoundSwappedOrRefusedOnThePanelAndKeptAcrossARestart) {
  ASSERT_NO_FATAL_FAILURE(restart());
  ASSERT_NO_FATAL_FAILURE(pick("Boom up"));
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Value"), "Boom up: I");
  ASSERT_NO_FATAL_FAILURE(press_for_it("T"));
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Value"), "Boom up: T");
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Note"), "Boom up is now T");
  EXPECT_FALSE(engine.input().grabbing_key());

  // T drives the boom now, and I nothing.
  {
    gw::KeyboardFeeder keys(engine.input());
    auto key = [&](const char* name, bool down) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = SDL_GetKeyFromName(name);
      keys.handle_event(e);
      engine.frame(gw::test::kFrame);
    };
    key("T", true);
    EXPECT_EQ(engine.input().axis("ExcvatorArm"), -1.0f) << "T raises the boom";
    key("T", false);
    key("I", true);
    EXPECT_EQ(engine.input().axis("ExcvatorArm"), 0.0f) << "I is bound to nothing now";
    key("I", false);
  }

  ASSERT_NO_FATAL_FAILURE(press_for_it("K"));  // Boom down's key
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Note"), "Boom up is now K; Boom down took T");
  EXPECT_EQ(key_of("boom_down"), "T");
  ASSERT_NO_FATAL_FAILURE(press_for_it("Escape"));
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Note"), "Escape is kept for the screens: Boom up keeps K");
  EXPECT_EQ(key_of("boom_up"), "K");

  log.clear();
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_EQ(key_of("boom_up"), "K") << "read back after the restart";
  EXPECT_EQ(key_of("boom_down"), "T");
  EXPECT_EQ(key_of("swing_left"), "J") << "the others keep the title's";
  for (const std::string& line : log.lines()) EXPECT_NE(line.rfind("settings:", 0), 0u) << line;
  EXPECT_FALSE(gw::KeyValueStore::global().has_key("key.boom_up")) << "not among the progress keys";
  EXPECT_EQ(gw::SettingsTable(store_path_).get("key.boom_up"), std::optional<std::string>("K"));

  ASSERT_NO_FATAL_FAILURE(pick("Boom up"));
  ASSERT_NO_FATAL_FAILURE(tap("/Canvas/Settings/Rows/Reset"));
  EXPECT_EQ(text("/Canvas/Settings/Rows/Keys/Value"), "Boom up: I");
  EXPECT_EQ(key_of("boom_down"), "K");
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_EQ(engine.input().bindings(), engine.input().default_bindings()) << "reset is saved too";
}

TEST_F(KeyRebinding, AStoredKeyThatCannotBeHadFallsBackToTheDefaultWithALogLine) {
  const struct {
    const char* name;
    std::map<std::string, std::string> rows;
    const char* said;  // the row named in the one log line; empty: none
    std::map<std::string, std::string> want;
  } cases[] = {
      {"NoSuchKey",
       {{"key.boom_up", "Bogus"}, {"key.swing_left", "G"}},
       "key.boom_up",
       {{"boom_up", "I"}, {"swing_left", "G"}}},
      {"NoSuchControl", {{"key.lift_up", "T"}, {"key.swing_left", "G"}}, "key.lift_up", {{"swing_left", "G"}}},
      {"AScreensKey", {{"key.boom_up", "Escape"}}, "key.boom_up", {{"boom_up", "I"}}},
      {"HeldByAnother", {{"key.boom_up", "K"}}, "key.boom_up", {{"boom_up", "I"}, {"boom_down", "K"}}},
      {"ASwapIsNoClash", {{"key.boom_up", "K"}, {"key.boom_down", "I"}}, "", {{"boom_up", "K"}, {"boom_down", "I"}}},
      {"EmptyIsTheDefault", {{"key.boom_up", ""}}, "", {{"boom_up", "I"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      gw::SettingsTable table(store_path_);
      for (const auto& [row, value] : table.rows())
        if (row.rfind("key.", 0) == 0) table.set(row, "");
      for (const auto& [row, value] : c.rows) table.set(row, value);
      ASSERT_TRUE(table.flush());
    }
    log.clear();
    ASSERT_NO_FATAL_FAILURE(restart());
    for (const auto& [control, key] : c.want) EXPECT_EQ(key_of(control), key) << control;
    if (*c.said) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines().front().find(std::string("settings: the stored \"") + c.said + "\""), std::string::npos)
          << log.lines().front();
    } else {
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
  }
}

TEST_F(KeyRebinding, ThePausePanelShowsTheKeysInForce) {
  ASSERT_NO_FATAL_FAILURE(restart());
  store_progress(1, 1);
  ASSERT_NO_FATAL_FAILURE(load("career"));
  gw::SceneObject& pause = obj("/Canvas/pnPause");
  pause.set_active(true);
  engine.frame(gw::test::kFrame);
  auto all_text = [&] {
    std::string s;
    std::function<void(const gw::SceneObject&)> walk = [&](const gw::SceneObject& o) {
      if (auto* t = o.get_component<gw::Text>()) s += t->text + "\n";
      for (const auto& c : o.children()) walk(*c);
    };
    walk(pause);
    return s;
  };
  EXPECT_NE(all_text().find("I up / K down"), std::string::npos) << all_text();
  ASSERT_EQ(Settings::Instance().Rebind(engine.input(), "boom_up", "T").outcome, Settings::Rebound::Bound);
  engine.frame(gw::test::kFrame);
  EXPECT_NE(all_text().find("T up / K down"), std::string::npos) << "while it shows: " << all_text();
  EXPECT_EQ(all_text().find("{"), std::string::npos) << "every control named is one";

  // The on-screen buttons' key labels too.
  obj("/Canvas/pnGamePlay/ExcCtrl").set_active(true);
  engine.frame(gw::test::kFrame);
  EXPECT_EQ(obj("/Canvas/pnGamePlay/ExcCtrl/Boom/Plus/Key").get_component<gw::Text>()->text, "T");
  EXPECT_EQ(obj("/Canvas/pnGamePlay/ExcCtrl/Boom/Minus/Key").get_component<gw::Text>()->text, "K");
  EXPECT_EQ(obj("/Canvas/pnGamePlay/VehicleCtrl/Steering/Title").get_component<gw::Text>()->text, "STEER  A / D");

  // And the first level's hint cards.
  ASSERT_EQ(Settings::Instance().Rebind(engine.input(), "forward", "Y").outcome, Settings::Rebound::Bound);
  gw::SceneObject& drive = obj("/Levels/Level 1/Tutorial/Hint1 Drive/Text");
  drive.set_active(true);
  engine.frame(gw::test::kFrame);
  const std::string hint = drive.get_component<gw::Text>()->text;
  EXPECT_NE(hint.find("Keys: Y / S, A / D"), std::string::npos) << hint;
}

}  // namespace
