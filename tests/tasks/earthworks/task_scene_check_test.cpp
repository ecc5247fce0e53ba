// What the scene checker says about a career level laid out for the task components: each
// missing child or part named, the references kept only for the scene never asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"

namespace {

// Looks for the text anywhere inside a problem, so callers may pass just the part that matters. An
// empty list mentions nothing.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

}  // namespace

TEST(TaskSceneCheck, MissingPiecesAreNamedAndHeldReferencesAreNotAskedFor) {
  gw::Engine engine;
  // Each gap is isolated. Dump has a child and BareDump none, so only GravelPlace2 lacks its heap;
  // Bucket has child 0 and Jaw has children 0 and 1, so the first missing indices are 1 and 2.
  // Arrow and Roller do exist, so their references resolve and only the part on them is missing.
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
    {"name": "Dump", "children": [{"name": "Heap"}]}, {"name": "BareDump"},
    {"name": "Bucket", "children": [{"name": "Load"}], "components": [{"type": "NEWDIGING",
      "GravelPlace": "/Dump", "GravelPlace2": "/BareDump", "GravelPlace3": "/Dump", "GravelPlace4": "/Dump"}]},
    {"name": "Jaw", "children": [{"name": "Held0"}, {"name": "Held1"}], "components": [{"type": "NEWJAW"}]},
    {"name": "Head", "components": [{"type": "newplanner"}]},
    {"name": "Rock", "components": [{"type": "endpoint", "secndfractured": "/Rock", "arr": "/Arrow"},
                                    {"type": "endpoint2"}, {"type": "gameend", "excavatordriller": "/Rock"}]},
    {"name": "Arrow"}, {"name": "Roller"}, {"name": "Cam"},
    {"name": "Piles", "components": [{"type": "ChildCounter", "AnimCam": "/Cam", "RollerCam": "/Cam", "Roller": "/Roller"}]},
    {"name": "Item", "components": [{"type": "MapDestroyingItem"}]}]})"));
  // No frame is run first: the checker works on the scene as loaded, before the incomplete
  // components are put to use.
  const auto problems = gw::check_scene(engine);
  // Each text is the object's path, the component type and the complaint, with child indices
  // counted from zero.
  for (const char* want :
       {"/Bucket: NEWDIGING: /Bucket needs child 1 (the dust)",
        "/Bucket: NEWDIGING: /Bucket needs child 2 (the load of level 3)",
        "/Bucket: NEWDIGING: /BareDump needs child 0 (the spoil heap)", "/Bucket: NEWDIGING: GravelPlace5 is not set",
        "/Jaw: NEWJAW: /Jaw needs child 2 (the held tree of level 10)", "/Jaw: NEWJAW: treefour10 is not set",
        "/Head: newplanner: /Head needs child 0 (the load of level 11)", "/Head: newplanner: treefive15 is not set",
        "/Rock: endpoint: arr has no MinimapIcon", "/Rock: endpoint2: excavatordriller is not set",
        "/Piles: ChildCounter: /Roller has no VehicleController",
        "/Item: MapDestroyingItem: tag is empty: nothing sets it off"})
    EXPECT_TRUE(mentions(problems, want)) << want;
  // The word "is" after each field name catches a complaint such as "is not set", and keeps "Rock
  // is" from matching the path "/Rock:" in other problems.
  for (const char* held : {"RuntimeInstr is", "NEWDIGING: Excavator is", "gravel is", "FracturedObject is", "Rock is"})
    EXPECT_FALSE(mentions(problems, held)) << held;
  // endpoint2 on the same object does ask for a field of this name, so the component type has to
  // be part of the text searched for.
  EXPECT_FALSE(mentions(problems, "/Rock: endpoint: excavatordriller")) << "endpoint only holds it";
  // The one reference given to gameend is set, so no complaint at all may carry its prefix.
  EXPECT_FALSE(mentions(problems, "/Rock: gameend:"));
}
