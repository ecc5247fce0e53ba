// The road roller's piles (GravelToRoller) and their parent's hand-over to the cut-scene camera
// (ChildCounter); items that leave the minimap when touched (MapDestroyingItem).
#include "tasks/earthworks/child_counter.hpp"
#include "tasks/earthworks/gravel_to_roller.hpp"
#include "tasks/earthworks/map_destroying_item.hpp"

#include "career_task_fixture.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/minimap_icon.hpp"

namespace {

// The scale a pressed pile shrinks to from (1, 1, 1). The first test uses x as the floor that a
// half-pressed pile must still be above, and y as the height it must have nearly reached in the
// last frame before it goes.
const glm::vec3 kFlat(0.2289635f, 0.2466105f, 0.2466105f);

// Builds the scene text: the roller, a mixer with another tag, the two cameras and a parent
// holding the given number of piles, named Pile1, Pile2 and so on. AnimCam starts off and
// RollerCam on, so cut_scene() is false until the parent has switched both.
std::string roller_site(int piles) {
  return R"({"name": "Roller", "tag": "Roller", "components": [{"type": "BoxCollider"},
      {"type": "VehicleController", "accept_input": true}]},
    {"name": "Mixer", "tag": "Mixture", "components": [{"type": "BoxCollider"}]},
    {"name": "AnimCam", "active": false}, {"name": "RollerCam"},
    {"name": "GravelParent", "components": [{"type": "ChildCounter", "AnimCam": "/AnimCam",
      "RollerCam": "/RollerCam", "Roller": "/Roller"}], "children": [)" +
         gw::test::numbered("Pile", piles,
                            R"("scale": [1, 1, 1], "components": [{"type": "BoxCollider", "is_trigger": true},
           {"type": "GravelToRoller"}])") +
         "]}";
}

class Roller : public gw::test::CareerTask {
protected:
  bool roller_stopped() { return !component<gw::VehicleController>("/Roller").accept_input; }
  // Both cameras must have changed over, so a hand-over that switched just one of them still reads
  // as false.
  bool cut_scene() { return on("/AnimCam") && !on("/RollerCam"); }
};

class MapItem : public gw::test::CareerTask {};

}  // namespace

TEST_F(Roller, EachPileFlattensUnderTheRollerAndTheLastOneGoneHandsOverToTheCutScene) {
  ASSERT_NO_FATAL_FAILURE(play(10, {}, roller_site(2)));
  touch("/Mixer", "/GravelParent/Pile1");  // only the roller presses piles
  // Half a second gives a shrink started by the wrong object time to show before the scale is
  // compared.
  gw::test::run_for(engine, 0.5);
  EXPECT_EQ(obj("/GravelParent/Pile1").transform().local_scale(), glm::vec3(1, 1, 1));

  touch("/Roller", "/GravelParent/Pile1");
  // Halfway through the 2 s the scale must lie strictly between the two ends. The bounds leave the
  // exact value open, so they hold whatever the easing.
  gw::test::run_for(engine, 1.0);
  const glm::vec3 half = obj("/GravelParent/Pile1").transform().local_scale();
  EXPECT_LT(half.x, 1.0f);
  EXPECT_GT(half.x, kFlat.x);
  // 1.0 + 1.1 = 2.1 s after the contact, just past the 2 s that flattening takes.
  gw::test::run_for(engine, 1.1);
  EXPECT_FALSE(exists("/GravelParent/Pile1")) << "flat after 2 s, then removed";
  EXPECT_FALSE(cut_scene()) << "one pile is left";

  touch("/Roller", "/GravelParent/Pile2");
  // The pointer dangles once the pile is destroyed, so the loop reads through it only after
  // exists() has confirmed the pile for that frame.
  gw::SceneObject* pile = &obj("/GravelParent/Pile2");
  glm::vec3 last_scale{};
  // The scale is read before each frame is run, so when the loop ends last_scale holds the value
  // from just before the frame that removed the pile.
  while (exists("/GravelParent/Pile2")) {
    last_scale = pile->transform().local_scale();
    EXPECT_FALSE(cut_scene());
    engine.frame(gw::test::kFrame);
  }
  // The pile is freed with its frame; the last scale seen, a frame before, is all but flat.
  EXPECT_NEAR(last_scale.y, kFlat.y, 0.05f);
  // The parent can find its last child gone only in the frame after the removal, so at this point
  // the cameras and the roller's input must be unchanged. The single frame run below is what
  // brings the hand-over.
  EXPECT_FALSE(cut_scene()) << "the pile went at the end of the frame";
  EXPECT_FALSE(roller_stopped());
  engine.frame(gw::test::kFrame);
  EXPECT_TRUE(cut_scene());
  EXPECT_TRUE(roller_stopped());
  EXPECT_TRUE(component<ChildCounter>("/GravelParent").isChildCheck);
  // 3.9 s and then 4.1 s after the hand-over bracket the parent's own removal at about 4 s.
  gw::test::run_for(engine, 3.9);
  EXPECT_TRUE(exists("/GravelParent"));
  gw::test::run_for(engine, 0.2);
  EXPECT_FALSE(exists("/GravelParent"));
  EXPECT_FALSE(completed()) << "the roller's task does not end the level";
}

TEST_F(Roller, AParentWithoutPilesStopsTheRollerInTheFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(play(10, {}, roller_site(0)));
  // The fixture's start-up frames have run: the counter started and saw no piles at once.
  EXPECT_TRUE(cut_scene());
  EXPECT_TRUE(roller_stopped());
  // Input is given back by hand: a counter that handed over again in each frame without piles
  // would take it away within the next second.
  component<gw::VehicleController>("/Roller").accept_input = true;
  gw::test::run_for(engine, 1.0);
  EXPECT_FALSE(roller_stopped()) << "the hand-over happens once";
}

// Touches one item per case and follows it through three stages: icon disabled at the touch, icon
// component gone a little later, item gone after a second. In the cases without a match all three
// must stay as they were.
TEST_F(MapItem, ATouchOfItsTagTakesTheIconAtOnceAndTheItemASecondLater) {
  struct Case {
    const char* item_tag;     // the component's field
    const char* toucher_tag;  // the object that touches it
    bool removed;
  };
  // The item object itself is tagged Player in every case, so what varies is the component's field
  // and the toucher's tag. Only the first case is a match.
  for (const Case c : {Case{"Player", "Player", true}, Case{"Player", "Excavator", false}, Case{"Player", "", false},
                       Case{"", "", false}}) {
    SCOPED_TRACE(testing::Message() << "\"" << c.item_tag << "\" touched by \"" << c.toucher_tag << "\"");
    ASSERT_NO_FATAL_FAILURE(play(
        1, {},
        std::string(R"({"name": "Item", "tag": "Player", "components": [{"type": "BoxCollider", "is_trigger": true},
          {"type": "MinimapIcon"}, {"type": "MapDestroyingItem", "tag": ")") +
            c.item_tag + R"("}]},
        {"name": "Toucher", "tag": ")" +
            c.toucher_tag + R"(", "components": [{"type": "BoxCollider"}]})"));
    touch("/Item", "/Toucher");
    // The component can still be found here and is merely disabled; fetching it by reference needs
    // it to exist, which is why this check comes before any time is run.
    EXPECT_EQ(component<gw::MinimapIcon>("/Item").enabled(), !c.removed) << "the icon goes before the frame ends";
    gw::test::run_for(engine, 0.1);
    // By now the icon component itself is off the item, so the lookup gives null exactly in the
    // case that removes.
    EXPECT_EQ(obj("/Item").get_component<gw::MinimapIcon>() == nullptr, c.removed);
    // 0.1 + 0.8 = 0.9 s after the touch the item must still be there in every case; the 0.2 s
    // below make it 1.1 s, past the one second.
    gw::test::run_for(engine, 0.8);
    EXPECT_TRUE(exists("/Item"));
    gw::test::run_for(engine, 0.2);
    EXPECT_EQ(exists("/Item"), !c.removed);
  }
}
