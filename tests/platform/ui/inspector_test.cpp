// What the inspector shows: each component's fields from its field table, and the log's tail.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/inspector.hpp"
#include "platform/ui/joystick.hpp"

namespace {

// Checks what gw::Inspector reports, with no window needed: the rows made from a component's
// fields, and the log lines it gathers while it exists. Rows are flattened into a name-to-value
// map to compare them whole; the map loses their order, so order is checked on the rows
// themselves.
std::map<std::string, std::string> values(const gw::Component& c) {
  std::map<std::string, std::string> m;
  for (const auto& r : gw::Inspector::fields_of(c)) m[r.name] = r.value;
  return m;
}

TEST(Inspector, FieldsAsTheSceneFileWouldHaveThemAndReferencesAsSetOrNot) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "Stick", "components": [
      {"type": "Joystick", "horizontal_axis": "Steer", "radius": 96.5, "dead_zone": 0.1}],
      "children": [{"name": "Knob"}]}]})"));
  auto* stick = e.find_path("/Stick")->get_component<gw::Joystick>();
  auto rows = gw::Inspector::fields_of(*stick);
  // The scene gives three fields; vertical_axis and knob are listed too, with their defaults.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, "horizontal_axis") << "in the table's order";
  EXPECT_EQ(rows[0].kind, "string");
  EXPECT_EQ(rows[2].hint, "px at 1280x720 to full deflection");
  EXPECT_EQ(values(*stick), (std::map<std::string, std::string>{{"horizontal_axis", "\"Steer\""},
                                                                {"vertical_axis", "\"\""},
                                                                {"radius", "96.5"},
                                                                {"dead_zone", "0.1"},
                                                                {"knob", "unset"}}));
  // The child named Knob is not picked up by name; the reference stays unset until it is assigned
  // here.
  stick->knob = gw::Ref<gw::SceneObject>(e.find_path("/Stick/Knob"));
  EXPECT_EQ(values(*stick)["knob"], "set");
}

TEST(Inspector, KeepsTheLastTwoHundredLogLines) {
  gw::log::set_stderr(false);
  gw::Inspector inspector;
  for (int i = 0; i < 250; ++i) gw::log::write("line " + std::to_string(i));
  gw::log::set_stderr(true);
  const auto& lines = inspector.log_lines();
  ASSERT_EQ(lines.size(), gw::Inspector::kLogLines);
  EXPECT_EQ(lines.front(), "line 50");
  EXPECT_EQ(lines.back(), "line 249");
}

}  // namespace
