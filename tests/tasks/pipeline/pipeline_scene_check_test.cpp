// What the scene checker says about a pipeline level laid out wrongly for the task components:
// each missing child, part or group member named; the references a place does not use (the
// other parking group, the other level's parking place, the runtime state) never asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"

namespace {

// The match is a plain substring search, so a wanted text may be just the start of a longer
// problem, and a trailing space counts: "Parking: Worker " does not match "Parking: WorkerCam is
// not set". With an empty list the result is false.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

}  // namespace

// One scene holds many broken objects, and both loops search the same problem list. The second
// loop would also pass on an empty list, so it proves something only together with the first,
// which shows that the checker did look at these components.
TEST(PipelineSceneCheck, MissingPiecesAreNamedAndUnusedReferencesAreNotAskedFor) {
  gw::Engine engine;
  // Bare, Cam and Truck are empty objects used as reference targets. A reference to them counts as
  // set, yet the target lacks what the component needs: Digging's GravelPlace leads to "/Bare
  // needs child 0", its Excavator to "/Truck has no Rigidbody". The three parking places differ in
  // which fields are set: ExcavCam and Worker select the excavator's group, piston the
  // bulldozer's, and NoPlace sets neither. A scene that fails to load stops the test here.
  ASSERT_TRUE(engine.load_scene_json(R"({"objects": [
    {"name": "Bare"}, {"name": "Cam"}, {"name": "Truck"},
    {"name": "Bucket", "components": [{"type": "Digging", "GravelPlace": "/Bare", "Parking": "/Bare",
      "RuntimeInstr": "/Bare", "Excavator": "/Truck"}]},
    {"name": "ExcPlace", "components": [{"type": "Parking", "ExcavCam": "/Cam", "Worker": "/Cam"}]},
    {"name": "BulPlace", "components": [{"type": "BoxCollider"}, {"type": "Parking", "piston": "/Cam"}]},
    {"name": "NoPlace", "components": [{"type": "BoxCollider"}, {"type": "Parking"}]},
    {"name": "Hand", "components": [{"type": "BuldozerHandMechanim", "WorkerCam": "/Cam", "Buldozer": "/Truck",
      "BuldozerCam": "/Cam", "WorkerBtns": "/Cam", "VehicleControl": "/Cam"}]},
    {"name": "Figure", "components": [{"type": "BuldozerWorker", "Water": "/Cam"}]},
    {"name": "Chain1", "components": [{"type": "BoxCollider"}, {"type": "PipeLoading", "next": "/Bare"}]},
    {"name": "Chain2", "components": [{"type": "BoxCollider"}, {"type": "PipeUnloading", "next": "/Chain1"}]},
    {"name": "Hydrant", "components": [{"type": "BoxCollider"}, {"type": "HydrantPick", "Indicator": "/Cam"}]},
    {"name": "VanPlace", "components": [{"type": "BoxCollider"}, {"type": "Level3Parking"}]},
    {"name": "Lev8", "components": [{"type": "Lev8Parking"}]},
    {"name": "Pour", "components": [{"type": "BoxCollider"}, {"type": "MixtureParking", "Particles": "/Cam",
      "isLast": true, "Roller": "/Truck"}]},
    {"name": "Pours", "children": [{"name": "Early", "children": [{"name": "Pile"}],
      "components": [{"type": "BoxCollider"}, {"type": "MixtureParking", "Particles": "/Cam"}]}]}]})"));
  // The test runs no frame between loading and checking, so the problems come from the layout as
  // loaded and not from playing it.
  const auto problems = gw::check_scene(engine);
  // A problem reads as the path of the object with the component, the component type, then the
  // complaint. The complaint may name another object, as in "/Bucket: Digging: /Truck has no
  // Rigidbody". EXPECT keeps the loop going, so one run lists every missing text.
  for (const char* want : {
           "/Bucket: Digging: /Bucket needs child 0 (the mud load)",
           "/Bucket: Digging: /Bucket needs child 1 (the dust)",
           "/Bucket: Digging: /Bare needs child 0 (the spoil heap)",
           "/Bucket: Digging: RuntimeInstr has no RunTimeInst",
           "/Bucket: Digging: /Truck has no Rigidbody",
           "/ExcPlace: Parking: the parking place needs a BoxCollider",
           "/ExcPlace: Parking: WorkerCam is not set (the excavator's parking place)",
           "/ExcPlace: Parking: RuntimeInstr is not set (the excavator's parking place)",
           "/BulPlace: Parking: WorkBtn is not set (the bulldozer's parking place)",
           "/NoPlace: Parking: neither the excavator's nor the bulldozer's fields are set",
           "/Hand: BuldozerHandMechanim: /Hand needs child 0 (the worker standing in the hand)",
           "/Hand: BuldozerHandMechanim: /Truck has no VehicleController",
           "/Figure: BuldozerWorker: the worker needs an Animator",
           "/Chain1: PipeLoading: /Bare has no BoxCollider",
           "/Chain2: PipeUnloading: NextIndicator is not set and the pipe is not the last",
           "/Hydrant: HydrantPick: /Hydrant needs child 0 (the marker removed at pick-up)",
           "/VanPlace: Level3Parking: the place needs a second trigger collider for the worker",
           "/VanPlace: Level3Parking: fader is not set",
           "/Lev8: Lev8Parking: the place needs a BoxCollider",
           "/Pour: MixtureParking: /Pour needs child 0 (the poured pile)",
           "/Pour: MixtureParking: the place needs a parent holding the chain",
           "/Pour: MixtureParking: GravelParent is not set (the last place)",
           "/Pour: MixtureParking: /Truck has no VehicleController",
           "/Pours/Early: MixtureParking: Next is not set and the place is not the last",
       })
    EXPECT_TRUE(mentions(problems, want)) << want;
  // Each parking group asks only for its own fields; the hand's per-level places, the figure's
  // animator reference and the runtime state are never asked for.
  for (const char* unasked : {"ExcPlace: Parking: piston", "BulPlace: Parking: Worker ", "BulPlace: Parking: pivot",
                              "ParkingL2", "PlayerSurvivalCollid", "anim is", "gravel is", "Gravel is",
                              "Pours/Early: MixtureParking: GravelParent", "Chain1: PipeLoading: next is"})
    EXPECT_FALSE(mentions(problems, unasked)) << unasked;
}
