// What a tool or a rock holds, heard as it changes: one sound per gain or loss, none while
// nothing changes, none for what changed while the object was off.
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_source.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "tasks/hold_sounds.hpp"
#include "test_support.hpp"

namespace {

// Two holders share one scene: the bucket holds whichever of its two named loads are switched on,
// the rock holds its children. Each has an audio source on the same object, and the tests read its
// play count and clip to tell what was heard.
class HoldSoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [
      {"name": "Bucket", "components": [{"type": "HoldSounds", "loads": ["Load", "Load2"], "gainClip": "scoop",
          "lossClip": "dump"}, {"type": "AudioSource", "clip": ""}],
       "children": [{"name": "Load", "active": false}, {"name": "Dust", "active": false},
                    {"name": "Load2", "active": false}]},
      {"name": "Rock", "components": [{"type": "HoldSounds", "children": true, "lossClip": "break"},
          {"type": "AudioSource", "clip": ""}],
       "children": [{"name": "Chunk1"}, {"name": "Chunk2"}, {"name": "Chunk3"}]}]})"));
    // The first frame starts the components, so later changes are measured against what is held
    // now: no load in the bucket, three chunks in the rock.
    e.frame(gw::test::kFrame);
  }
  // The path must exist at the time of the call. A chunk moved out of the rock is found under its
  // new path, /Chunk1 instead of /Rock/Chunk1.
  gw::SceneObject& o(const std::string& path) { return *e.find_path(path); }
  gw::AudioSource& source(const std::string& path) { return *o(path).get_component<gw::AudioSource>(); }
  gw::Engine e;
};

// The steps run in order on one scene and the expected plays add up, so moving or dropping a step
// changes the numbers of those after it.
TEST_F(HoldSoundsTest, EachChangeOfTheLoadSoundsOnce) {
  struct Step {
    const char* what;
    std::function<void()> act;
    std::uint32_t plays;  // the bucket's play requests so far
    const char* clip;     // the clip of the last one
  };
  const Step steps[] = {
      {"the load comes on", [this] { o("/Bucket/Load").set_active(true); }, 1, "scoop"},
      {"nothing changes", [] {}, 1, "scoop"},
      {"the dust is not a load", [this] { o("/Bucket/Dust").set_active(true); }, 1, "scoop"},
      {"the load goes", [this] { o("/Bucket/Load").set_active(false); }, 2, "dump"},
      {"both loads come on in one frame",
       [this] {
         // The number held goes from 0 to 2 between two frames, which is one gain and so one
         // sound, not two.
         o("/Bucket/Load").set_active(true);
         o("/Bucket/Load2").set_active(true);
       },
       3, "scoop"},
      {"one goes", [this] { o("/Bucket/Load2").set_active(false); }, 4, "dump"},
      {"on and off within a frame",
       [this] {
         // Changes are seen by comparing from frame to frame, so a load that comes and goes before
         // the next frame leaves nothing to hear.
         o("/Bucket/Load2").set_active(true);
         o("/Bucket/Load2").set_active(false);
       },
       4, "dump"},
      {"the load goes while the bucket is off",
       [this] {
         // A frame is run after the bucket goes off and another after its load goes, so the loss
         // falls wholly within the time off. When the bucket is back it must take the empty state
         // as it is, without a sound; the next step then counts as a fresh gain.
         o("/Bucket").set_active(false);
         e.frame(gw::test::kFrame);
         o("/Bucket/Load").set_active(false);
         e.frame(gw::test::kFrame);
         o("/Bucket").set_active(true);
       },
       4, "dump"},
      {"then a load again", [this] { o("/Bucket/Load").set_active(true); }, 5, "scoop"},
  };
  for (const Step& s : steps) {
    s.act();
    e.frame(gw::test::kFrame);
    // The second frame would reveal a sound repeated while nothing changes.
    e.frame(gw::test::kFrame);
    EXPECT_EQ(source("/Bucket").plays(), s.plays) << s.what;
    EXPECT_EQ(source("/Bucket").clip, s.clip) << s.what;
  }
  const auto& h = *o("/Bucket").get_component<HoldSounds>();
  // Gains are the first load, the two together and the last load; losses are the first load going
  // and one of the two going. That makes 3 + 2 = 5, the final play count, and the loss while the
  // bucket was off is in neither number.
  EXPECT_EQ(h.gains, 3);
  EXPECT_EQ(h.losses, 2);
}

TEST_F(HoldSoundsTest, APieceLeavingTheRockSoundsOnceAndAGainWithoutAClipIsSilent) {
  // Leaving the parent is the loss here; the chunk stays active and becomes a root of the scene.
  o("/Rock/Chunk1").set_parent(nullptr, true);
  e.frame(gw::test::kFrame);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(source("/Rock").plays(), 1u);
  EXPECT_EQ(source("/Rock").clip, "break");
  o("/Rock/Chunk2").set_parent(nullptr, true);  // two in one frame: one sound
  o("/Rock/Chunk3").set_parent(nullptr, true);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(source("/Rock").plays(), 2u);
  // Chunk1 is a root by now, hence its short path. Putting it back takes the rock from no chunks
  // to one.
  o("/Chunk1").set_parent(&o("/Rock"), true);
  e.frame(gw::test::kFrame);
  EXPECT_EQ(source("/Rock").plays(), 2u) << "no gain clip";
  // The gain is still counted, so the silence comes from the missing clip and not from an
  // unnoticed change.
  EXPECT_EQ(o("/Rock").get_component<HoldSounds>()->gains, 1);
}

}  // namespace
