// The mission driver: countdowns that fail the level, enemies to clear, hidden controls, the
// car's special action and the time bomb.
#include <algorithm>

#include "game_flow/level_end_scene.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "tasks/pipeline/mission_ai.hpp"
#include "tasks/pipeline/mission_test_support.hpp"
#include "tasks/pipeline/ponit.hpp"

namespace {

// Counts the "Action" messages its object is sent.
class ActionProbe : public gw::Component {
public:
  // Starts at zero with each newly loaded scene, since every load builds a new probe, so an
  // expected count never includes messages from an earlier load.
  int actions = 0;
  void Action() { ++actions; }
};

}  // namespace

// Registering the type under its name lets the scene JSON below create it as "ActionProbe", and
// registering the method lets a message called "Action" reach it. Without the method entry the
// counter would stay at 0.
GW_COMPONENT(ActionProbe, [](gw::TypeBuilder<ActionProbe>& t) { t.method("Action", &ActionProbe::Action); });

namespace {

// Site sits at (100, 0, 0) unrotated and the placing position at (0, 0, 10) inside it, so the two
// offsets simply add up. Change this together with the JSON.
constexpr glm::vec3 kBombSpot{100, 0, 10};  // world position of "_bombPlacingPosition"

// `mission` as it would be written in the scene file: a number or a quoted name.
std::string mission_scene(const std::string& mission) {
  // The manager objects come first and the raw string starts with a comma, so the result is a list
  // of objects without the surrounding brackets. The mission text is pasted in unquoted: a caller
  // who means a name has to pass the quotes too, as in "\"Mission5\"", while "4" arrives as a
  // number.
  return gw::test::game_manager_objects() + R"(,
    {"name": "Controls", "children": [
      {"name": "btnWeapon"}, {"name": "MoveJoystick"},
      {"name": "TimerPanel", "active": false, "children": [{"name": "Seconds", "components": [{"type": "Text", "text": "--"}]}]}]},
    {"name": "pnBlood", "active": false},
    {"name": "Templates", "active": false, "children": [
      {"name": "TimeBomb", "scale": [3, 3, 3], "children": [{"name": "Casing"}]},
      {"name": "Explosion", "children": [{"name": "Flash"}]}]},
    {"name": "Site", "position": [100, 0, 0], "children": [
      {"name": "_bombPlacingPosition", "position": [0, 0, 10], "rotation": [0, 45, 0],
       "components": [{"type": "Ponit", "Assigned": true}]},
      {"name": "Debris", "children": [
        {"name": "Crate1", "children": [{"name": "Plank"}]}, {"name": "Crate2", "active": false}]}]},
    {"name": "Player", "tag": "Player", "children": [{"name": "_Time_Bomb"}]},
    {"name": "Soldiers", "children": [{"name": "S1", "tag": "Soldier"}, {"name": "S2", "tag": "Soldier"},
      {"name": "S3", "tag": "Soldier"}, {"name": "S4", "tag": "Soldier", "active": false}]},
    {"name": "Car", "components": [{"type": "BoxCollider"}, {"type": "ActionProbe"}]},
    {"name": "OtherCar", "components": [{"type": "ActionProbe"}]},
    {"name": "Mission", "components": [{"type": "MissionAI", "mission": )" +
         mission + R"(,
      "btnWeapon": "/Controls/btnWeapon", "carSpecialCollider": "/Car", "txtTimer": "/Controls/TimerPanel/Seconds",
      "moveJoystick": "/Controls/MoveJoystick", "timeBomb": "/Templates/TimeBomb", "explosion": "/Templates/Explosion",
      "explosionObjects": "/Site/Debris", "pnBlood": "/pnBlood"}]})";
}

class Missions : public gw::test::SnippetFixture {
protected:
  void SetUp() override { SnippetFixture::SetUp(); }
  MissionAI& mission() { return *obj("/Mission").get_component<MissionAI>(); }
  std::string seconds() { return text("/Controls/TimerPanel/Seconds"); }
  // Only top-level objects are counted, so the bomb and explosion templates, which are children of
  // Templates, never add to the number. Objects already marked destroyed are skipped as well,
  // because the root list may still hold them.
  int roots_named(const std::string& name) {
    return static_cast<int>(std::count_if(engine.roots().begin(), engine.roots().end(),
                                          [&](const auto& r) { return !r->destroyed() && r->name() == name; }));
  }
  // Player has no parent, so its local position is also its world position, and the offset is
  // exactly its distance vector from the bomb.
  void place_player(glm::vec3 offset) { obj("/Player").transform().set_local_position(kBombSpot + offset); }
};

}  // namespace

TEST_F(Missions, CountdownsFailTheLevelWhenTheClockRunsOut) {
  struct Case {
    const char* mission;
    int seconds;
    bool weapon_hidden;
  };
  // The first tick comes at 2 s and takes one off, so at whole second t the clock shows seconds +
  // 1 - t. For 30 that gives 29 at 2 s, 1 at 30 s, 0 at 31 s and -2 at 33 s. Each check stands
  // 0.05 s to one side of a tick.
  for (const Case c : {Case{"\"Mission2\"", 30, true}, Case{"\"Mission4\"", 120, false}}) {
    SCOPED_TRACE(c.mission);
    // The log is carried over from one case to the next, so without this the second case would
    // count two "Game Over Fun" lines.
    log.clear();
    ASSERT_NO_FATAL_FAILURE(start(mission_scene(c.mission)));
    EXPECT_TRUE(on("/Controls/TimerPanel"));
    EXPECT_EQ(on("/Controls/btnWeapon"), !c.weapon_hidden);
    EXPECT_TRUE(on("/Controls/MoveJoystick"));
    EXPECT_TRUE(mission().is_invoking("timeClock"));
    to(1.95);
    EXPECT_EQ(seconds(), "--") << "the first tick is two seconds in";
    to(2.05);
    EXPECT_EQ(seconds(), std::to_string(c.seconds - 1));
    to(c.seconds + 0.95);
    EXPECT_EQ(seconds(), "1");
    EXPECT_FALSE(failed());
    to(c.seconds + 1.05);
    EXPECT_EQ(seconds(), "0");
    EXPECT_TRUE(failed());
    to(c.seconds + 3.05);
    EXPECT_EQ(seconds(), "-2") << "the clock runs on below zero";
    // Three ticks have landed at or below zero by now, but only one of them may report the loss.
    EXPECT_EQ(log.count("Game Over Fun"), 1);
  }
}

TEST_F(Missions, TheCarIsToldItsSpecialActionHalfASecondIn) {
  // The number is the zero-based position in the list of missions, so 1 selects Mission2, the one
  // that uses the car. Its 30-second clock is nowhere near its end in this test.
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("1")));
  to(0.45);
  EXPECT_FALSE(log.contains("car special assigning"));
  EXPECT_EQ(obj("/Car").get_component<ActionProbe>()->actions, 0);
  to(0.55);
  EXPECT_EQ(log.count("car special assigning"), 1);
  EXPECT_EQ(obj("/Car").get_component<ActionProbe>()->actions, 1);
  EXPECT_EQ(obj("/OtherCar").get_component<ActionProbe>()->actions, 0);
  mission().MissionDone();
  mission().MissionDone();
  // Mission2 keeps no count of what is left to do, so each call logs its own line.
  EXPECT_EQ(log.count("Mission DOne"), 2);
  // A car with no one to answer is fine too.
  log.clear();
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("1")));
  // The probe has to go before the half second is up. The car and its collider stay, so the
  // message is still sent, just with nothing to receive it.
  engine.destroy(*obj("/Car").get_component<ActionProbe>());
  to(1);
  // Comparing the whole log, not just looking for one line, also proves that the unanswered
  // message leaves no warning behind.
  EXPECT_EQ(log.lines(), std::vector<std::string>{"car special assigning"});
}

TEST_F(Missions, EnemyMissionsCountTheActiveSoldiersDown) {
  for (const auto& [name, joystick_hidden] : {std::pair{"\"Mission3\"", true}, std::pair{"\"Mission6\"", false}}) {
    SCOPED_TRACE(name);
    log.clear();
    ASSERT_NO_FATAL_FAILURE(start(mission_scene(name)));
    // The scene has four objects tagged Soldier, and S4 starts inactive, which leaves three.
    EXPECT_EQ(mission().enemiesToKill, 3) << "the hidden soldier does not count";
    EXPECT_EQ(on("/Controls/MoveJoystick"), !joystick_hidden);
    EXPECT_TRUE(on("/Controls/btnWeapon"));
    EXPECT_FALSE(on("/Controls/TimerPanel"));
    // The counter starts at 3 and goes 2, 1, 0, -1 over the four calls. The line is logged
    // whenever the new value is zero or less, so the third call logs the first one and the fourth
    // logs another.
    const int logged_after[] = {0, 0, 1, 2};  // "Mission DOne" after each MissionDone()
    for (int i = 0; i < 4; ++i) {
      mission().MissionDone();
      EXPECT_EQ(log.count("Mission DOne"), logged_after[i]) << i + 1;
    }
    EXPECT_EQ(mission().enemiesToKill, -1);
  }
}

TEST_F(Missions, MissionsWithoutAnEndingIgnoreMissionDone) {
  for (const char* name : {"\"Mission1\"", "\"Mission4\""}) {
    SCOPED_TRACE(name);
    log.clear();
    ASSERT_NO_FATAL_FAILURE(start(mission_scene(name)));
    for (int i = 0; i < 3; ++i) mission().MissionDone();
    // Long enough for a bomb to have been placed, gone off after 15 s and caught someone 4 s
    // later, yet far short of the 121 s at which Mission4's own countdown would fail the level.
    to(25);
    EXPECT_FALSE(log.contains("Mission DOne"));
    EXPECT_TRUE(on("/Player/_Time_Bomb"));
    EXPECT_EQ(roots_named("TimeBomb"), 0);
    EXPECT_FALSE(mission().once);
    EXPECT_FALSE(failed());
  }
  // Mission1 touches nothing at all.
  EXPECT_TRUE(on("/Controls/btnWeapon"));
  // 0 is Mission1 written as a number. The fresh load shows the controls as the scene file leaves
  // them, with the timer panel still hidden.
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("0")));
  EXPECT_TRUE(on("/Controls/btnWeapon"));
  EXPECT_TRUE(on("/Controls/MoveJoystick"));
  EXPECT_FALSE(on("/Controls/TimerPanel"));
  // Without a name this asks about any pending call, so it rules out the clock and the car message
  // together.
  EXPECT_FALSE(mission().is_invoking());
}

// The times follow from MissionDone() at 1 s: the blast comes at 16 s and the check on the player
// at 20 s. Each is tested 0.05 s before and after.
TEST_F(Missions, TheBombIsPlacedBlowsUpAfterFifteenSecondsAndCatchesAPlayerTooClose) {
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("\"Mission5\"")));
  place_player({7.9f, 0, 0});
  EXPECT_FALSE(on("/Controls/btnWeapon"));
  // The scene file sets Assigned to true, so finding it false proves that something reset it.
  EXPECT_FALSE(obj("/Site/_bombPlacingPosition").get_component<Ponit>()->Assigned) << "cleared at scene start";
  to(1);
  mission().MissionDone();
  EXPECT_TRUE(mission().once);
  EXPECT_FALSE(on("/Player/_Time_Bomb")) << "the carried bomb is put down";
  // The template has the same name but lies under the inactive Templates object. The parent check
  // below makes sure that the object found is the placed copy.
  gw::SceneObject* placed = engine.find("TimeBomb");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->parent(), nullptr);
  const glm::vec3 p = placed->transform().world_position();
  EXPECT_NEAR(glm::distance(p, kBombSpot), 0.0f, 1e-4f);
  // The copy takes the rotation of the placing position too, which the scene turns by 45 degrees
  // around y.
  EXPECT_NEAR(placed->transform().world_euler().y, 45.0f, 1e-3f);
  EXPECT_EQ(placed->transform().local_scale(), glm::vec3(1)) << "the template is three times larger";
  EXPECT_NE(placed->find_child("Casing"), nullptr);

  // Five seconds into the fuse. A repeated call must neither add a bomb nor restart the 15
  // seconds, and the checks at 15.95 and 16.05 would notice a restart.
  to(6);
  mission().MissionDone();
  EXPECT_EQ(roots_named("TimeBomb"), 1) << "a second MissionDone() changes nothing";

  to(15.95);
  EXPECT_NE(engine.find("TimeBomb"), nullptr);
  EXPECT_EQ(roots_named("Explosion"), 0);
  to(16.05);
  EXPECT_FALSE(mission().timeBomb) << "the template goes";
  EXPECT_EQ(roots_named("TimeBomb"), 0) << "and so does the placed bomb";
  gw::SceneObject* blast = engine.find("Explosion");
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(glm::distance(blast->transform().world_position(), kBombSpot), 0.0f, 1e-4f);
  EXPECT_EQ(roots_named("Explosion"), 1);
  // The blast reaches the debris parent, its child and its grandchild. A drag of 1 shows that a
  // body was added, as body_drag() gives -1 for an object without one.
  for (const char* loose : {"/Site/Debris", "/Site/Debris/Crate1", "/Site/Debris/Crate1/Plank"})
    EXPECT_EQ(gw::test::body_drag(obj(loose)), 1.0f) << loose;
  EXPECT_EQ(gw::test::body_drag(obj("/Site/Debris/Crate2")), -1.0f) << "hidden debris stays put";
  EXPECT_FALSE(on("/pnBlood"));

  to(19.95);
  EXPECT_FALSE(failed());
  EXPECT_FALSE(on("/pnBlood"));
  to(20.05);
  EXPECT_TRUE(on("/pnBlood"));
  EXPECT_TRUE(failed());
  EXPECT_EQ(log.count("Game Over Fun"), 1);
}

TEST_F(Missions, TheBlastCatchesWhoeverIsCloserThanEightUnitsWhenItsFourSecondsEnd) {
  struct Case {
    const char* what;
    glm::vec3 at_placing, after_blast;  // the player's offset from the bomb
    bool caught;
  };
  // The limit is strict: 7.9 is caught and 8 is not. The three-axis row has a length of sqrt(21.16
  // + 21.16 + 20.25), about 7.91, so it would pass a test of the full distance only just. The last
  // two rows differ before and after the blast, which shows that only the later position counts.
  const Case cases[] = {
      {"7.9 units", {7.9f, 0, 0}, {7.9f, 0, 0}, true},
      {"8 units", {8, 0, 0}, {8, 0, 0}, false},
      {"far off", {0, 0, -30}, {0, 0, -30}, false},
      {"just below 8, in three axes", {4.6f, 4.6f, 4.5f}, {4.6f, 4.6f, 4.5f}, true},
      {"walked off after the blast", {1, 0, 0}, {9, 0, 0}, false},
      {"walked in after the blast", {30, 0, 0}, {0, 0, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(start(mission_scene("4")));
    place_player(c.at_placing);
    mission().MissionDone();
    // The bomb was placed right at the start, so it went off at 15 s and the player is checked at
    // 19 s. Moving at 15.5 s falls between the two.
    to(15.5);
    place_player(c.after_blast);
    to(19.2);
    EXPECT_EQ(failed(), c.caught);
    EXPECT_EQ(on("/pnBlood"), c.caught);
  }
}

TEST_F(Missions, TheBombNeedsAPlacingPositionAndOnlyAPlayerCanBeCaught) {
  // No placing position in play: the carried bomb is put away and nothing else happens.
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("4")));
  // The position still exists but is inactive, and that is enough for it not to be found.
  obj("/Site/_bombPlacingPosition").set_active(false);
  place_player({0, 0, 0});
  mission().MissionDone();
  to(25);
  EXPECT_FALSE(on("/Player/_Time_Bomb"));
  EXPECT_EQ(roots_named("TimeBomb"), 0);
  EXPECT_EQ(roots_named("Explosion"), 0);
  // In a full run the blast destroys the template, so a template that is still there shows the
  // blast never came.
  EXPECT_TRUE(mission().timeBomb);
  EXPECT_FALSE(failed());
  // No player in play: the bomb goes off and nobody is caught.
  ASSERT_NO_FATAL_FAILURE(start(mission_scene("4")));
  place_player({0, 0, 0});
  // The player stands right on the bomb, so distance can't be what saves them. Only being inactive
  // can.
  obj("/Player").set_active(false);
  mission().MissionDone();
  to(25);
  EXPECT_EQ(roots_named("Explosion"), 1);
  EXPECT_FALSE(failed());
  EXPECT_FALSE(on("/pnBlood"));
}

TEST_F(Missions, TheMissionIsReadAsItsNumberOrItsName) {
  struct Case {
    const char* written;
    Mission read;
    bool bad;
  };
  // Numbers must be whole and from 0 to 5, and names must match exactly, including the capital
  // letter. Anything else, even true or 2.5, leaves the default, Mission1.
  const Case cases[] = {
      {"\"Mission5\"", Mission::Mission5, false},
      {"4", Mission::Mission5, false},
      {"\"Mission1\"", Mission::Mission1, false},
      {"5", Mission::Mission6, false},
      {"6", Mission::Mission1, true},
      {"-1", Mission::Mission1, true},
      {"2.5", Mission::Mission1, true},
      {"\"mission5\"", Mission::Mission1, true},
      {"\"Mission7\"", Mission::Mission1, true},
      {"true", Mission::Mission1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    log.clear();
    ASSERT_TRUE(
        engine.load_scene_json(R"({"objects": [{"name": "M", "components": [{"type": "MissionAI", "mission": )" +
                               std::string(c.written) + "}]}]}"));
    EXPECT_EQ(engine.find("M")->get_component<MissionAI>()->mission, c.read);
    // A wrong value names the choices and what the field keeps, and the scene checker has it too.
    const std::string fault = std::string("/M: MissionAI.mission: ") + c.written +
                              " is not one of Mission1, Mission2, Mission3, Mission4, Mission5, Mission6 (or 0..5); "
                              "it stays Mission1";
    // Good values are checked as well, and for them the fault text must be absent.
    EXPECT_EQ(log.contains("scene test: " + fault), c.bad);
    const auto problems = gw::check_scene(engine);
    EXPECT_EQ(std::count(problems.begin(), problems.end(), fault), c.bad ? 1 : 0);
  }
}

TEST_F(Missions, TheCheckerAsksForWhatEachMissionUses) {
  struct Case {
    std::string objects;
    std::vector<std::string> problems;
  };
  // The lists are compared in order, so the order in which the checker reports its problems is
  // part of the expectation. Mission1 and Mission6 ask for nothing. The Text at the top level has
  // no parent, and the countdown needs one because the parent is the panel it shows.
  const Case cases[] = {
      {mission_scene("4"), {}},
      {R"({"name": "M", "components": [{"type": "MissionAI"}]})", {}},
      {R"({"name": "M", "components": [{"type": "MissionAI", "mission": "Mission6"}]})", {}},
      {R"({"name": "M", "components": [{"type": "MissionAI", "mission": "Mission4"}]})",
       {"/M: MissionAI: txtTimer is not set"}},
      {R"({"name": "T", "components": [{"type": "Text"}]},
          {"name": "M", "components": [{"type": "MissionAI", "mission": "Mission2", "txtTimer": "/T"}]})",
       {"/M: MissionAI: btnWeapon is not set", "/M: MissionAI: carSpecialCollider is not set",
        "/M: MissionAI: txtTimer needs a parent (the timer panel)"}},
      {R"({"name": "M", "components": [{"type": "MissionAI", "mission": "Mission3"}]})",
       {"/M: MissionAI: moveJoystick is not set"}},
      {R"({"name": "M", "components": [{"type": "MissionAI", "mission": "Mission5"}]})",
       {"/M: MissionAI: btnWeapon is not set", "/M: MissionAI: timeBomb is not set",
        "/M: MissionAI: explosion is not set", "/M: MissionAI: explosionObjects is not set",
        "/M: MissionAI: pnBlood is not set", "/M: MissionAI: the scene needs an object named \"_bombPlacingPosition\"",
        "/M: MissionAI: the scene needs an object tagged \"Player\""}},
  };
  for (const Case& c : cases) {
    // mission_scene() returns a long text, so the trace is cut. Shorter entries are kept whole.
    SCOPED_TRACE(c.objects.substr(0, 120));
    ASSERT_TRUE(engine.load_scene_json("{\"objects\": [" + c.objects + "]}"));
    EXPECT_EQ(gw::check_scene(engine), c.problems);
  }
}
