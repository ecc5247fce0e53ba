// Bindings as data: what a title file's "bindings" may say and what it may not, the keyboard
// driving whatever axes the data names, and a read of an axis nothing feeds said once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/input/bindings.hpp"
#include "platform/input/input.hpp"
#include "platform/input/keyboard_feeder.hpp"

namespace {

// Parses bindings from JSON and checks the spellings, defaults and refusals of the parser, then
// drives an engine's input with them. Hand-made SDL key events go into a keyboard feeder, which
// turns them into axis values by the bindings in force. The tests run a frame between sending keys
// and reading an axis, because the values become readable at the frame. The last tests watch the
// log for the report on an unfed axis and try the key grab on a bare input with no engine.
SDL_Event key_event(const char* name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = SDL_GetKeyFromName(name);
  return e;
}

TEST(Bindings, ReadFromDataWithSdlSpellings) {
  const auto b = gw::Bindings::from_json(nlohmann::json::parse(R"({
    "keys": [{"control": "up", "label": "Lift up", "key": "t", "axis": "Lift", "value": 1},
             {"control": "down", "key": "pagedown", "axis": "Lift", "value": -0.5}],
    "pad": [{"pad": "righty", "axis": "Lift", "value": -1}, {"pad": "dpleft", "axis": "Lean"}],
    "pad_keys": [{"pad": "start", "key": "escape"}]})"));
  ASSERT_EQ(b.keys.size(), 2u);
  EXPECT_EQ(b.keys[0].key, "T") << "SDL's own spelling, as the screens show it";
  EXPECT_EQ(b.keys[1].key, "PageDown");
  EXPECT_EQ(b.keys[1].label, "down") << "no label: the control's name";
  EXPECT_EQ(b.keys[1].value, -0.5f);
  EXPECT_EQ(b.pad[1].value, 1.0f) << "no value: +1";
  EXPECT_EQ(b.pad_keys[0].key, "Escape");
  // The axes of keys and pad are merged without duplicates: three entries name Lift, and Lean
  // comes from the pad list alone.
  EXPECT_EQ(b.axes(), (std::set<std::string, std::less<>>{"Lean", "Lift"}));
  // The result points at the element inside b.keys, so it lasts no longer than that list. The
  // lookup takes SDL's spelling, not the "pagedown" of the data.
  EXPECT_EQ(b.bound_to("PageDown"), &b.keys[1]);
  EXPECT_EQ(b.bound_to("Q"), nullptr);
}

// Each case breaks one rule and must end in std::invalid_argument with a message containing the
// fragment in says. Any other exception type would pass the catch and fail the test. KeyTwice
// writes the key as "T" and "t", so duplicates have to be found after the spelling is normalised.
TEST(Bindings, RefuseWhatCannotBeBound) {
  const struct {
    const char* name;
    const char* json;
    const char* says;
  } cases[] = {
      {"UnknownKey", R"({"keys": [{"control": "a", "key": "Bogus", "axis": "X"}]})", "no key is called \"Bogus\""},
      {"NoAxis", R"({"keys": [{"control": "a", "key": "T"}]})", "without \"axis\""},
      {"NoControl", R"({"keys": [{"key": "T", "axis": "X"}]})", "without \"control\""},
      {"ZeroValue", R"({"keys": [{"control": "a", "key": "T", "axis": "X", "value": 0}]})", "is 0"},
      {"ValueTooLarge", R"({"keys": [{"control": "a", "key": "T", "axis": "X", "value": 2}]})", "-1..1"},
      {"ValueNotANumber", R"({"keys": [{"control": "a", "key": "T", "axis": "X", "value": "1"}]})", "not a number"},
      {"ControlTwice",
       R"({"keys": [{"control": "a", "key": "T", "axis": "X"}, {"control": "a", "key": "G", "axis": "X"}]})",
       "\"a\" is bound twice"},
      {"KeyTwice",
       R"({"keys": [{"control": "a", "key": "T", "axis": "X"}, {"control": "b", "key": "t", "axis": "Y"}]})",
       "T is bound to both"},
      {"UnknownPadInput", R"({"pad": [{"pad": "lefttoe", "axis": "X"}]})", "no axis or button \"lefttoe\""},
      {"PadKeyOnAnAxis", R"({"pad_keys": [{"pad": "leftx", "key": "Escape"}]})", "no button \"leftx\""},
      {"KeysNotAList", R"({"keys": {"control": "a"}})", "not a list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      gw::Bindings::from_json(nlohmann::json::parse(c.json));
      // Reached when from_json returns normally. The failure is recorded without leaving the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// The keyboard knows no axis of its own: whatever the data binds, it drives, and a rebinding
// takes effect at once (a key held across it lets go rather than stick).
TEST(Bindings, TheKeyboardDrivesTheAxesTheDataNames) {
  gw::Engine e;
  // Setting the defaults also puts them in force: the feeder below works from them with no call to
  // set_bindings.
  e.input().set_default_bindings(gw::Bindings::from_json(nlohmann::json::parse(R"({"keys": [
      {"control": "up", "key": "T", "axis": "Lift", "value": 1},
      {"control": "down", "key": "G", "axis": "Lift", "value": -1},
      {"control": "slow", "key": "Space", "axis": "Creep", "value": 0.25},
      {"control": "lean", "key": "Left", "axis": "Lean", "value": -1}]})")));
  gw::KeyboardFeeder keys(e.input());
  const struct {
    std::vector<const char*> held;
    float lift, creep, lean;
  } cases[] = {
      {{"T"}, 1, 0, 0},         {{"G"}, -1, 0, 0},         {{"T", "G"}, 0, 0, 0},
      {{"Space"}, 0, 0.25f, 0}, {{"Left", "T"}, 1, 0, -1}, {{"W"}, 0, 0, 0},  // W is bound to nothing here
  };
  // Every case lets go of its keys at the end, so the next one starts from rest. Keys held on one
  // axis add up: T gives 1 and G gives -1, so together they give 0.
  for (const auto& c : cases) {
    std::string held;
    for (const char* k : c.held) held += std::string(k) + " ";
    SCOPED_TRACE(held);
    for (const char* k : c.held) keys.handle_event(key_event(k, true));
    e.frame(1.0 / 60);
    EXPECT_EQ(e.input().axis("Lift"), c.lift);
    EXPECT_EQ(e.input().axis("Creep"), c.creep);
    EXPECT_EQ(e.input().axis("Lean"), c.lean);
    for (const char* k : c.held) keys.handle_event(key_event(k, false));
    e.frame(1.0 / 60);
    EXPECT_EQ(e.input().axis("Lift"), 0.0f) << "let go";
  }

  // T goes down under the old bindings and is still down when they are replaced.
  keys.handle_event(key_event("T", true));
  // This is a copy, so the edit below changes nothing in the input until set_bindings hands it
  // back.
  gw::Bindings rebound = e.input().bindings();
  rebound.control("up")->key = "Y";
  e.input().set_bindings(rebound);
  keys.handle_event(key_event("G", true));  // the first key after the change
  e.frame(1.0 / 60);
  // If T still counted, its 1 and G's -1 would cancel and the axis would read 0.
  EXPECT_EQ(e.input().axis("Lift"), -1.0f) << "T, held across the rebinding, no longer counts";
  keys.handle_event(key_event("G", false));
  // The release of T arrives when no binding names it any more, and it must not disturb Lift,
  // which Y takes over next.
  keys.handle_event(key_event("T", false));
  keys.handle_event(key_event("Y", true));
  e.frame(1.0 / 60);
  EXPECT_EQ(e.input().axis("Lift"), 1.0f) << "Y now lifts";
  EXPECT_EQ(e.input().default_bindings().control("up")->key, "T") << "the defaults stay";
}

TEST(Bindings, AnAxisNothingFeedsIsSaidOnceAndReadsZero) {
  // The capture is made before the engine, so it also takes lines logged while the engine and the
  // bindings are set up.
  gw::log::Capture log;
  gw::Engine e;
  e.input().set_default_bindings(
      gw::Bindings::from_json(nlohmann::json::parse(R"({"keys": [{"control": "go", "key": "T", "axis": "Pedal"}],
                                "pad": [{"pad": "leftx", "axis": "Wheel"}]})")));
  e.input().declare_axis("Knob");            // an on-screen control of it exists
  e.input().set_axis("robot", "Arm", 0.0f);  // a source has set it, even to nothing
  const std::string mistyped =
      "input: the axis \"Pedl\" is read, but no key, pad input or control is bound to it (a mistyped name?); it reads "
      "0";
  for (int frame = 0; frame < 3; ++frame) {
    e.frame(1.0 / 60);
    // The empty name is read along with the fed axes: it gives 0 and must not be reported.
    for (const char* fed : {"Pedal", "Wheel", "Knob", "Arm", ""}) EXPECT_EQ(e.input().axis(fed), 0.0f) << fed;
    EXPECT_EQ(e.input().axis("Pedl"), 0.0f);
  }
  // The axis has been read in three frames by now, so a report per read or per frame would count
  // 3.
  EXPECT_EQ(log.count(mistyped), 1) << "once, however often it is read";
  EXPECT_EQ(log.lines().size(), 1u) << "nothing about the axes that are fed";
  e.input().reset();
  EXPECT_EQ(e.input().axis("Pedal"), 0.0f);
  EXPECT_EQ(log.lines().size(), 1u) << "a new run keeps the bindings";
}

// No frame is run here: the grab takes effect within the calls themselves. offer_key returns true
// when it has kept the key from the bindings.
TEST(Bindings, AKeyGrabTakesTheNextKeyOnce) {
  gw::Input in;
  EXPECT_FALSE(in.offer_key("T")) << "no grab: the key goes on to the bindings";
  in.grab_key(true);
  EXPECT_FALSE(in.take_grabbed_key().has_value());
  EXPECT_TRUE(in.offer_key("T"));
  EXPECT_TRUE(in.offer_key("G")) << "swallowed while the first waits to be taken";
  // The first key offered is the one kept; G was swallowed but did not replace it. Taking the key
  // also ends the grab, so the next G is refused.
  EXPECT_EQ(in.take_grabbed_key(), std::optional<std::string>("T"));
  EXPECT_FALSE(in.grabbing_key());
  EXPECT_FALSE(in.offer_key("G"));
}

}  // namespace
