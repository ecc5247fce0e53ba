// Scene files: fields, references by path, prefabs with overrides, bad input and the checker.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/type_info.hpp"
#include "test_support.hpp"

namespace {

// The loader takes a number as the position in this list, so 2 is Long and 3 is out of range.
enum class Shape { Round, Square, Long };

// Has a field of each kind the loader reads. The default shape is Square, not the first entry, so
// a value left alone can be told from one that was reset to zero.
struct Holder : gw::Component {
  int count = 0;
  Shape shape = Shape::Square;
  float speed = 0;
  bool flag = false;
  std::string label;
  glm::vec3 offset{0};
  std::vector<int> numbers;
  gw::Ref<gw::SceneObject> lid;
  gw::Ref<gw::SceneObject> self_ref;
  gw::Ref<Holder> peer;
  std::vector<gw::Ref<gw::SceneObject>> items;
  gw::Ref<gw::SceneObject> maybe;
  int runtime_count = 0;
  // Asks for a first child on the component's own object, so a scene that should pass the checker
  // gives its Holder a child such as Lid.
  void check(gw::SceneCheck& out) const override { out.need_child(*this, &object(), 0, "a lid"); }
};

}  // namespace

GW_COMPONENT(Holder, [](gw::TypeBuilder<Holder>& t) {
  t.field("count", &Holder::count);
  // The names follow the order of the enumerators, since a value is turned into its name by
  // position.
  t.field("shape", &Holder::shape, {"Round", "Square", "Long"});
  t.field("speed", &Holder::speed);
  t.field("flag", &Holder::flag);
  t.field("label", &Holder::label);
  t.field("offset", &Holder::offset);
  t.field("numbers", &Holder::numbers);
  // Not optional, unlike the other references: the checker reports a Holder whose lid is unset.
  t.field("lid", &Holder::lid);
  t.field("self_ref", &Holder::self_ref).optional();
  t.field("peer", &Holder::peer).optional();
  t.field("items", &Holder::items).optional();
  t.field("maybe", &Holder::maybe).optional();
  // A runtime field is known to the table but refused from a scene file, with a log line.
  t.field("runtime_count", &Holder::runtime_count).runtime();
});

// GoogleTest makes a new fixture for each test, so no scene or captured log line passes from one
// to the next.
struct SceneFiles : ::testing::Test {
  gw::Engine e;
  gw::log::Capture log;
  void SetUp() override { e.set_assets_dir(gw::test::fixture_assets()); }
};

TEST_F(SceneFiles, FieldsAndReferencesByAbsoluteAndRelativePath) {
  // A path with a leading slash starts at the scene's roots, and one without starts at the object
  // that holds the component. From /B/C, the first ".." is /B and the second would leave the
  // scene, so "../../A/Lid" finds nothing.
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"name": "A", "tag": "DigArea", "position": [1, 2, 3], "rotation": [-90, 0, 0], "scale": [2, 2, 2],
     "components": [{"type": "Holder", "count": 7, "speed": 1.5, "flag": true, "label": "hi",
                     "offset": [1, 0, -1], "numbers": [3, 4], "lid": "Lid", "peer": "/B",
                     "items": ["/B", "Lid", null]}],
     "children": [{"name": "Lid", "active": false}]},
    {"name": "B", "components": [{"type": "Holder", "lid": "/A/Lid"}],
     "children": [{"name": "C", "components": [{"type": "Holder", "lid": "../../A/Lid"}]}]}]})"));
  gw::SceneObject* a = e.find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "DigArea");
  EXPECT_EQ(a->transform().local_position(), glm::vec3(1, 2, 3));
  // Angles read back in the range from 0 up, so -90 comes out as 360 - 90 = 270.
  EXPECT_EQ(a->transform().local_euler(), glm::vec3(270, 0, 0));
  EXPECT_EQ(a->transform().local_scale(), glm::vec3(2));
  Holder* h = a->get_component<Holder>();
  EXPECT_EQ(h->count, 7);
  EXPECT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->label, "hi");
  EXPECT_EQ(h->offset, glm::vec3(1, 0, -1));
  EXPECT_EQ(h->numbers, (std::vector<int>{3, 4}));
  // An inactive object can still be the target of a reference.
  EXPECT_EQ(h->lid.get(), a->child(0));
  EXPECT_FALSE(h->lid->active_self());
  // The path names an object, but a Ref to a component type resolves to that component on it.
  EXPECT_EQ(h->peer.get(), e.find("B")->get_component<Holder>());
  ASSERT_EQ(h->items.size(), 3u);
  EXPECT_EQ(h->items[0].get(), e.find("B"));
  EXPECT_EQ(h->items[1].get(), a->child(0));
  // A null entry keeps its place as an empty reference, so the list still has three items and the
  // later positions do not shift.
  EXPECT_FALSE(h->items[2]);
  EXPECT_EQ(e.find("B")->get_component<Holder>()->lid.get(), a->child(0));
  EXPECT_FALSE(e.find("C")->get_component<Holder>()->lid) << "a relative path does not climb out of the scene";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "scene test: /B/C: Holder.lid: no object at \"../../A/Lid\"");
}

TEST_F(SceneFiles, ReferencesReadAsNoneOnceTheirTargetIsDestroyed) {
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "A", "components": [{"type": "Holder", "lid": "Lid"}],
                                    "children": [{"name": "Lid"}]}]})"));
  Holder* h = e.find("A")->get_component<Holder>();
  // The lid is a child of A, so A and its Holder outlive it and h stays valid after the frame that
  // carries out the destroy.
  e.destroy(*h->lid);
  e.frame(gw::test::kFrame);
  EXPECT_FALSE(h->lid);
}

TEST_F(SceneFiles, PrefabsWithNestedPrefabsAndOverrides) {
  // Keys on a placement change the prefab's root, while overrides reach objects below it by name.
  // Components are merged by type: Crate2 gives only a count, and its Holder keeps the lid the
  // prefab set.
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"prefab": "crate", "name": "Crate1", "position": [5, 0, 0]},
    {"prefab": "crate", "name": "Crate2",
     "components": [{"type": "Holder", "count": 9}],
     "overrides": {"Lid": {"position": [0, 3, 0], "tag": "Top"},
                   "Inner": {"active": true, "components": [{"type": "Holder", "count": 2}]}},
     "children": [{"name": "Extra"}]}]})"));
  gw::SceneObject* c1 = e.find("Crate1");
  gw::SceneObject* c2 = e.find("Crate2");
  ASSERT_TRUE(c1 && c2);
  EXPECT_EQ(c1->tag(), "Prop");
  EXPECT_EQ(c1->transform().local_position(), glm::vec3(5, 0, 0));
  // Each copy's relative references point into its own copy.
  EXPECT_EQ(c1->get_component<Holder>()->lid.get(), c1->find_child("Lid"));
  EXPECT_EQ(c2->get_component<Holder>()->lid.get(), c2->find_child("Lid"));
  EXPECT_EQ(c1->get_component<Holder>()->self_ref.get(), c1);
  // The count given to Crate2 must not leak into the other copy, which keeps the default.
  EXPECT_EQ(c1->get_component<Holder>()->count, 0);
  EXPECT_EQ(c2->get_component<Holder>()->count, 9);
  EXPECT_EQ(c2->find_child("Lid")->transform().local_position(), glm::vec3(0, 3, 0));
  EXPECT_EQ(c2->find_child("Lid")->tag(), "Top");
  // The prefab has the lid at height 1; the override to 3 touched only the second copy.
  EXPECT_EQ(c1->find_child("Lid")->transform().local_position(), glm::vec3(0, 1, 0));
  // The nested prefab keeps its own name unless the placement renames it; overrides reach it.
  ASSERT_NE(c2->find_child("Inner"), nullptr);
  EXPECT_TRUE(c2->find_child("Inner")->active_self());
  // Inner is switched off in the prefab, and only Crate2's override turns it on.
  EXPECT_FALSE(c1->find_child("Inner")->active_self());
  EXPECT_EQ(c2->find_child("Inner")->get_component<Holder>()->count, 2);
  // Children listed on a placement are added to the prefab's own, which are still there.
  EXPECT_NE(c2->find_child("Extra"), nullptr);
}

TEST_F(SceneFiles, BadInputIsLoggedAndTheRestLoads) {
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "Before"}]})"));
  // Not a scene at all: refused, the previous scene stays.
  for (const char* text : {"not json {", "[1, 2]", R"({"objects": 5})", ""}) {
    SCOPED_TRACE(text);
    // Four ways to be no scene: broken JSON, a list at the top, "objects" that is not a list, and
    // no text at all.
    EXPECT_FALSE(e.load_scene_json(text));
    EXPECT_NE(e.find("Before"), nullptr);
  }
  // Drops the lines from the refusals above, so the search below sees only what the faulty scene
  // logged.
  log.clear();
  // A scene with faults: each is one log line, and everything else is there.
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"name": "A", "position": "up", "components": [
      {"type": "NoSuchComponent"},
      {"type": "Holder", "count": "many", "speed": 2, "lid": "/Nowhere", "peer": "/B", "nosuchfield": 1,
       "runtime_count": 3, "items": "notalist"}],
     "children": [{"name": "Lid"}]},
    {"name": "B"},
    {"name": "C", "components": {"type": "Holder"}, "children": "Lid"},
    {"prefab": "crate", "name": "Crate9", "children": {"name": "Extra"}},
    {"prefab": "missing_prefab"},
    {"prefab": "loop"},
    7]})"));
  Holder* h = e.find("A")->get_component<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 0);
  // Read although the count just before it was bad: a faulty field costs only itself.
  EXPECT_EQ(h->speed, 2.0f);
  EXPECT_FALSE(h->lid);
  EXPECT_FALSE(h->peer) << "B has no Holder";
  EXPECT_EQ(h->runtime_count, 0);
  EXPECT_NE(e.find("B"), nullptr);
  ASSERT_NE(e.find("C"), nullptr);
  // The entry would be valid inside a list, but a bare object is not taken as a list of one.
  EXPECT_EQ(e.find("C")->get_component<Holder>(), nullptr);
  ASSERT_NE(e.find("Crate9"), nullptr);
  EXPECT_EQ(e.find("Crate9")->find_child("Extra"), nullptr);
  // A scene with faults in its entries still counts as a scene, so it replaces the previous one.
  EXPECT_EQ(e.find("Before"), nullptr);
  const std::vector<std::string> expected_parts = {"\"position\" must be [x, y, z]",
                                                   "unknown component type \"NoSuchComponent\"",
                                                   "Holder.count",
                                                   "no object at \"/Nowhere\"",
                                                   "the object has no Holder",
                                                   "has no field \"nosuchfield\"",
                                                   "runtime_count is set by the game",
                                                   "expected a list of paths",
                                                   "prefab \"missing_prefab\" not found",
                                                   "prefab \"loop\" places itself",
                                                   "an object entry is not a JSON object",
                                                   "/C: \"components\" is not a list",
                                                   "/C: \"children\" is not a list",
                                                   "Crate9: \"children\" is not a list"};
  for (const auto& part : expected_parts) {
    // Looks for the part anywhere in any line, so neither the order of the lines nor the wording
    // around the part matters.
    const bool found = std::any_of(log.lines().begin(), log.lines().end(),
                                   [&](const std::string& l) { return l.find(part) != std::string::npos; });
    EXPECT_TRUE(found) << "no log line mentions: " << part;
  }
}

TEST_F(SceneFiles, EnumerationsAreWrittenByNameAndAWrongOneKeepsTheDefault) {
  struct Case {
    const char* written;
    Shape read;
    const char* fault;  // what the log and the checker say; null when the value is good
  };
  const Case cases[] = {
      {"\"Long\"", Shape::Long, nullptr},
      {"\"Round\"", Shape::Round, nullptr},
      {"2", Shape::Long, nullptr},  // older files give the number
      {"\"long\"", Shape::Square, "\"long\" is not one of Round, Square, Long (or 0..2); it stays Square"},
      {"\"Oval\"", Shape::Square, "\"Oval\" is not one of Round, Square, Long (or 0..2); it stays Square"},
      {"3", Shape::Square, "3 is not one of Round, Square, Long (or 0..2); it stays Square"},
      {"-1", Shape::Square, "-1 is not one of Round, Square, Long (or 0..2); it stays Square"},
      {"1.5", Shape::Square, "1.5 is not one of Round, Square, Long (or 0..2); it stays Square"},
      {"null", Shape::Square, "null is not one of Round, Square, Long (or 0..2); it stays Square"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    log.clear();
    // The value is pasted into the JSON as it stands, which is why the strings in the table carry
    // their own quotes and the numbers do not.
    ASSERT_TRUE(e.load_scene_json(std::string(R"({"objects": [{"name": "A", "children": [{"name": "Lid"}],
      "components": [{"type": "Holder", "lid": "Lid", "shape": )") +
                                  c.written + "}]}]}"));
    const Holder& h = *e.find("A")->get_component<Holder>();
    EXPECT_EQ(h.shape, c.read);
    const auto problems = gw::check_scene(e);
    if (c.fault) {
      const std::string line = std::string("/A: Holder.shape: ") + c.fault;
      // The log puts the scene's name in front, while the checker gives the same fault without it.
      EXPECT_TRUE(log.contains("scene test: " + line)) << line;
      // An exact match: the lid and the child are in place, so the shape is the only thing left to
      // report.
      EXPECT_EQ(problems, std::vector<std::string>{line});
    } else {
      // The message is built only when the check fails, so front() is not called on an empty list.
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
      EXPECT_TRUE(problems.empty()) << problems.front();
    }
    // The field table gives the value back as its name, so a copy reads it the same way.
    const std::array<const char*, 3> names = {"Round", "Square", "Long"};
    // Whatever way it was written, the value comes back as a name: the number 2 as "Long", and a
    // refused "Oval" as "Square".
    EXPECT_EQ(h.type().field("shape")->get_value(h), nlohmann::json(names.at(static_cast<std::size_t>(c.read))));
  }
}

TEST_F(SceneFiles, CheckerReportsUnsetReferencesAndMissingChildren) {
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"name": "Good", "components": [{"type": "Holder", "lid": "Lid"}], "children": [{"name": "Lid"}]},
    {"name": "Bad", "components": [{"type": "Holder", "lid": "/Gone"}]}]})"));
  const auto problems = gw::check_scene(e);
  ASSERT_EQ(problems.size(), 2u);
  // A path that led nowhere leaves the reference unset, so the checker sees it as if no lid had
  // been given.
  EXPECT_EQ(problems[0], "/Bad: Holder: lid is not set");
  // Comes from Holder's own check method, after the fault found through the field table. Good has
  // both a lid and a child, and adds nothing.
  EXPECT_EQ(problems[1], "/Bad: Holder: /Bad needs child 0 (a lid)");
}

TEST_F(SceneFiles, APrefabCanBeMadeAtRunTime) {
  ASSERT_TRUE(e.load_scene_json(R"({"objects": []})"));
  auto tree = gw::SceneFile::instantiate_prefab("crate", e.assets_dir());
  ASSERT_TRUE(tree);
  // Taken before the move below, which hands the tree to the engine and leaves the local pointer
  // empty.
  gw::SceneObject* raw = tree.get();
  e.add_root(std::move(tree));
  EXPECT_EQ(e.find("Crate"), raw);
  // The relative path was resolved within the prefab's own tree, without a scene around it.
  EXPECT_EQ(raw->get_component<Holder>()->lid.get(), raw->find_child("Lid"));
  EXPECT_EQ(gw::SceneFile::instantiate_prefab("missing_prefab", e.assets_dir()), nullptr);
}

// Prefabs parsed once are kept for later loads; a file edited in between is read as it is now,
// even at the same size, and one broken since is refused, not taken from before.
TEST_F(SceneFiles, APrefabEditedBetweenLoadsIsReadAsItIsNow) {
  // A directory of its own, so that rewriting the prefab cannot disturb the shared fixture files.
  gw::test::TempDir dir;
  const std::string assets = (dir.path() / "assets").string();
  std::filesystem::create_directories(assets + "/prefabs");
  // The stream is a temporary that closes at the end of the statement, so the whole text is in the
  // file before the next read.
  const auto write = [&](const std::string& text) { std::ofstream(assets + "/prefabs/sign.json") << text; };
  // Makes the prefab anew on each call and tells a refused file, "(none)", from one that loaded
  // without a Holder.
  const auto label_of = [&]() -> std::string {
    auto tree = gw::SceneFile::instantiate_prefab("sign", assets);
    if (!tree) return "(none)";
    const Holder* h = tree->get_component<Holder>();
    return h ? h->label : "(no holder)";
  };
  // The lid "." points at the object itself, which gives the required reference a target without a
  // child.
  const auto sign = [](const char* label) {
    return std::string(R"({"name": "Sign", "components": [{"type": "Holder", "label": ")") + label +
           R"(", "lid": "."}]})";
  };
  write(sign("north"));
  EXPECT_EQ(label_of(), "north");
  // A second read with nothing changed, so an answer kept from the first must be just as good.
  EXPECT_EQ(label_of(), "north");
  write(sign("south"));  // the same number of bytes
  EXPECT_EQ(label_of(), "south");
  // Cut off inside the components list. An answer of "south" here would mean the earlier parse was
  // used in place of the broken file.
  write(R"({"name": "Sign", "components": [)");
  EXPECT_EQ(label_of(), "(none)");
  // Five letters again, and a valid file: the refusal before it must not stick.
  write(sign("east!"));
  EXPECT_EQ(label_of(), "east!");
}

// The loader builds objects as it reads the text: an object's keys may come in any order, a
// prefab placement may name its prefab last or behind an escape, and what loads is the same.
TEST_F(SceneFiles, ObjectsLoadTheSameWhateverTheOrderOfTheirKeys) {
  // Pieces of an object without its braces, so the cases can put them together in different
  // orders.
  const char* site_keys = R"("name": "Site", "position": [1, 2, 3],
      "components": [{"type": "Holder", "count": 4, "offset": [1, 0, 0], "lid": "Lid"}])";
  const char* children = R"("children": [{"name": "Lid", "tag": "Top"}, {"prefab": "crate", "name": "Box"}])";
  struct Case {
    const char* name;
    std::string site;
  };
  const Case cases[] = {
      {"as usually written", std::string("{") + site_keys + ", " + children + "}"},
      {"children first, name last", std::string("{") + children + R"(, "position": [1, 2, 3],
        "components": [{"lid": "Lid", "offset": [1, 0, 0], "count": 4, "type": "Holder"}], "name": "Site"})"},
      {"pose and components after the children", std::string(R"({"name": "Site", )") + children +
                                                     R"(, "position": [1, 2, 3], "components": [{"type": "Holder",
        "count": 4, "offset": [1, 0, 0], "lid": "Lid"}]})"},
      {"the prefab named last",
       std::string("{") + site_keys +
           R"(, "children": [{"name": "Lid", "tag": "Top"}, {"name": "Box", "prefab": "crate"}]})"},
      {"the prefab key escaped",
       std::string("{") + site_keys +
           R"(, "children": [{"name": "Lid", "tag": "Top"}, {"pref\u0061b": "crate", "name": "Box"}]})"},
      {"an escaped key on a plain object", std::string(R"({"na\u006de": "Site", "position": [1, 2, 3],
        "components": [{"type": "Holder", "count": 4, "offset": [1, 0, 0], "lid": "Lid"}], )") +
                                               children + "}"},
      {"a field given twice: the last counts", std::string(R"({"name": "Site", "position": [1, 2, 3],
        "components": [{"type": "Holder", "count": 3, "offset": [1, 0, 0], "lid": "Lid", "count": 4}], )") +
                                                   children + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The object after the site shows that reading went on from the right place once the site was
    // closed.
    ASSERT_TRUE(e.load_scene_json(R"({"objects": [)" + c.site + R"(, {"name": "After"}]})"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    ASSERT_EQ(e.roots().size(), 2u);
    gw::SceneObject* site = e.roots()[0].get();
    EXPECT_EQ(site->name(), "Site");
    EXPECT_EQ(e.roots()[1]->name(), "After");
    EXPECT_EQ(site->transform().local_position(), glm::vec3(1, 2, 3));
    const Holder* h = site->get_component<Holder>();
    ASSERT_NE(h, nullptr);
    // In the last case 3 is read first and 4 later in the same component, and the later one must
    // win.
    EXPECT_EQ(h->count, 4);
    EXPECT_EQ(h->offset, glm::vec3(1, 0, 0));
    ASSERT_EQ(site->child_count(), 2u);
    // The lid is named before the children are read in some cases and after them in others, so the
    // path can only be resolved once the object is complete.
    EXPECT_EQ(h->lid.get(), site->child(0));
    EXPECT_EQ(site->child(0)->tag(), "Top");
    gw::SceneObject* box = site->child(1);
    EXPECT_EQ(box->name(), "Box");
    EXPECT_EQ(box->tag(), "Prop") << "the crate prefab was placed";
    ASSERT_NE(box->find_child("Lid"), nullptr);
    // The box has a Lid of its own, and its reference must find that one, not the site's child of
    // the same name.
    EXPECT_EQ(box->get_component<Holder>()->lid.get(), box->find_child("Lid"));
  }
}

// What the loader says about objects it has built is held until the whole text has proven a
// scene: a file that turns out broken past its objects is refused with one line, and tells the
// scene checker nothing.
TEST_F(SceneFiles, AFileRefusedPastItsObjectsSaysOnlyWhy) {
  // Lacks the closing brace of the outer object, so each case can add its own ending: nothing, a
  // stray brace after a proper end, or a second "objects" key that makes the first one void.
  const std::string faulty = R"({"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"},
      {"type": "Holder", "count": "many", "lid": "/Nowhere"}]}, {"prefab": "missing_prefab"}, 7])";
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {"cut short", faulty, "not valid JSON"},
      {"text after the end", faulty + "} {", "not valid JSON"},
      {"a later \"objects\" that is no list", faulty + R"(, "objects": 5})", "no \"objects\" list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    std::vector<std::string> faults;
    EXPECT_FALSE(gw::SceneFile::parse(c.text, "broken", e.assets_dir(), &faults).has_value());
    // The faults inside the objects were met before the text was refused, so a loader that spoke
    // at once would leave more than this one line.
    ASSERT_EQ(log.lines().size(), 1u) << log.lines()[1];
    EXPECT_NE(log.lines()[0].find(c.said), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(faults.empty());
  }
  // Whole, the same file loads with each of its faults said once.
  log.clear();
  std::vector<std::string> faults;
  // The one missing brace makes the text whole, and the faults held back before are now reported.
  const auto roots = gw::SceneFile::parse(faulty + "}", "broken", e.assets_dir(), &faults);
  ASSERT_TRUE(roots.has_value());
  // Only A is built: the missing prefab and the 7 give no object.
  EXPECT_EQ(roots->size(), 1u);
  // The unknown component type, the count, the path to /Nowhere, the missing prefab and the 7 make
  // five.
  EXPECT_EQ(log.lines().size(), 5u);
  // This list is narrower than the log: of the five, only the field value that could not be read
  // is passed on for the scene checker.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Holder.count"), std::string::npos);
}
