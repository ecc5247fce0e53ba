// Inputs of the fuzzers' kind that crashed or hung the loaders, in their smallest form: the
// scene and prefab loader, the title file and the ad settings.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/title.hpp"
#include "platform/adnet/ad_settings.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_file.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "robustness/robustness_support.hpp"

namespace {

// The default of 5 is what a refused "count" must leave behind, so a value no test case writes on
// purpose shows that the field was not touched.
struct Counter : gw::Component {
  int count = 5;
};

// Writes all the openings, then all the closings, so the innermost object has an empty "children"
// array: 2 gives {"name": "n", "children": [{"name": "n", "children": []}]}. Each level adds two
// levels of JSON nesting, the object and its array, but one level of objects.
std::string nested_objects(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name": "n", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Counts the object itself and everything below it, so a leaf gives 1.
std::size_t count_objects(const gw::SceneObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += count_objects(*c);
  return n;
}

// Depth in objects, not in JSON levels: a leaf is 1, and a parent is one more than its deepest
// child.
std::size_t depth_of(const gw::SceneObject& o) {
  std::size_t d = 0;
  for (const auto& c : o.children()) d = std::max(d, depth_of(*c));
  return d + 1;
}

// Matches part of a line, so tests need not repeat the whole wording of a message.
bool logged_containing(const gw::log::Capture& log, const std::string& part) {
  for (const std::string& l : log.lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// The scenes below reach the field through these names: "type": "Counter" and the key "count".
GW_COMPONENT(Counter, [](gw::TypeBuilder<Counter>& t) { t.field("count", &Counter::count); });

// GoogleTest builds a new fixture for each test, so prefabs and log lines from one test are not
// there in the next.
class LoaderLimits : public ::testing::Test {
protected:
  void SetUp() override { engine.set_assets_dir(assets.path().string()); }
  // The file name is the name a scene gives in {"prefab": ...}; writing the same name again
  // replaces the file.
  void prefab(const std::string& name, const std::string& text) {
    gw::test::write_file(assets / ("prefabs/" + name + ".json"), text);
  }

  // Declared first, so destroyed last: the folder outlives the engine that was pointed at it.
  gw::test::TempDir assets;
  gw::Engine engine;
  gw::log::Capture log;
};

// Each of these overflowed the stack or ran for minutes before the bounds; now each loads what
// fits within the bounds (or nothing), says why in one line, and is quick.
TEST_F(LoaderLimits, DeepOrSelfMultiplyingFilesAreCutShortWithALogLine) {
  // 100 objects make 200 JSON levels, which is under the 256 limit, so this file can be read and
  // it is the object limit that gets tested.
  prefab("chain", nested_objects(100));
  prefab("four_of_itself", R"({"name": "X", "children": [{"prefab": "four_of_itself"}, {"prefab": "four_of_itself"},
                                                         {"prefab": "four_of_itself"}, {"prefab": "four_of_itself"}]})");
  // ten1 to ten5 each place the next one ten times and ten6 is a leaf. Expanded in full, ten1
  // would be 1 + 10 + 100 + 1,000 + 10,000 + 100,000 = 111,111 objects, just over the limit of
  // 100,000, though the files themselves are tiny.
  for (int i = 1; i <= 6; ++i) {
    std::string children;
    for (int k = 0; k < 10 && i < 6; ++k)
      children += std::string(k ? ", " : "") + "{\"prefab\": \"ten" + std::to_string(i + 1) + "\"}";
    prefab("ten" + std::to_string(i), "{\"name\": \"T\", \"children\": [" + children + "]}");
  }
  // The depth is in a plain field, not in "children". The scene that places this prefab is
  // shallow, so the scene still loads and just this prefab yields no objects.
  prefab("deep", "{\"name\": \"d\", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
  struct Case {
    const char* name;
    std::string scene;
    bool loads;          // false: the whole file is refused
    std::string logged;  // part of the one log line that says why
    // Both maxima are upper bounds on what was loaded, not exact counts.
    std::size_t max_objects;
    std::size_t max_depth;
  };
  // In the 100-deep case the first ']' closes the innermost "children" array, so the chain becomes
  // the 100th object down. In full it would reach 99 + 100 = 199 levels and is cut at 128, while
  // the scene's own text stays within 256 JSON levels.
  const Case cases[] = {
      {"objects 5000 deep", R"({"objects": [)" + nested_objects(5000) + "]}", false, "nested deeper than 256 levels", 0,
       0},
      {"a prefab that places itself four times", R"({"objects": [{"prefab": "four_of_itself"}]})", true,
       "prefab \"four_of_itself\" places itself", 1, 1},
      {"prefabs that place the next ten times, six deep", R"({"objects": [{"prefab": "ten1"}]})", true,
       "more than 100000 objects", 100000, 7},
      {"a 100-deep prefab placed 100 deep",
       R"({"objects": [)" + nested_objects(99).insert(nested_objects(99).find(']'), R"({"prefab": "chain"})") + "]}",
       true, "objects nested deeper than 128 levels", 200, 128},
      {"a prefab nested 100000 deep", R"({"objects": [{"prefab": "deep"}]})", true, "nested deeper than 256 levels", 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, lines from an earlier case would be counted in this one.
    log.clear();
    const auto t0 = std::chrono::steady_clock::now();
    const auto roots = gw::SceneFile::parse(c.scene, "limits", assets.path().string());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    ASSERT_EQ(roots.has_value(), c.loads);
    std::size_t objects = 0, depth = 0;
    // A refused file becomes an empty list here, so its bounds of 0 are checked by the same code.
    for (const auto& r : roots.value_or(std::vector<std::shared_ptr<gw::SceneObject>>{})) {
      objects += count_objects(*r);
      depth = std::max(depth, depth_of(*r));
    }
    EXPECT_LE(objects, c.max_objects);
    EXPECT_LE(depth, c.max_depth);
    int lines = 0;
    // Each matching line adds 1, so a message repeated for every object cut off would fail the
    // check below.
    for (const std::string& l : log.lines()) lines += l.find(c.logged) != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once: " << c.logged;
  }
}

// The nesting bound counts the arrays and objects round each value, wherever it is, and never
// a bracket or an escaped quote inside a string. An object's field sits in three: the file's
// object, its "objects" array and the object itself.
TEST_F(LoaderLimits, NestingIsCountedOnValuesNotOnBracketsInStrings) {
  auto arrays = [](int n) {
    return std::string(static_cast<std::size_t>(n), '[') + std::string(static_cast<std::size_t>(n), ']');
  };
  // Both arguments are pasted in as raw JSON text, so a name must already be escaped.
  auto scene_with = [](const std::string& name, const std::string& field) {
    return R"({"objects": [{"name": ")" + name + R"(", "x": )" + field + "}]}";
  };
  // An escaped quote must not end the string, and an escaped backslash must not escape what
  // follows it; otherwise the brackets here would be counted as nesting.
  const std::string brackets = std::string(300, '[') + R"(\"[\\)" + std::string(300, ']');
  struct Case {
    const char* name;
    std::string scene;
    bool loads;
  };
  // With the three levels round the field, the innermost of 254 arrays has 3 + 253 = 256 round it
  // and passes; a number inside those 254 has 257 and fails. In the last case the innermost array
  // has 3 + 200 + 54 = 257, which a scanner that subtracted the 300 quoted brackets would miss.
  const Case cases[] = {
      {"the innermost array at 256", scene_with("A", arrays(254)), true},
      {"the innermost array at 257", scene_with("A", arrays(255)), false},
      {"a number at 257", scene_with("A", std::string(254, '[') + "1" + std::string(254, ']')), false},
      {"brackets and escapes in a name", scene_with(brackets, arrays(254)), true},
      {"closing brackets in a string do not take depth off",
       scene_with("A",
                  std::string(200, '[') + "\"" + std::string(300, ']') + "\", " + arrays(55) + std::string(200, ']')),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    const auto roots = gw::SceneFile::parse(c.scene, "limits", assets.path().string());
    EXPECT_EQ(roots.has_value(), c.loads);
    EXPECT_EQ(logged_containing(log, "nested deeper than 256 levels"), !c.loads);
    if (roots) {
      EXPECT_EQ(roots->size(), 1u);
    }
  }
}

// Guards against bounds that are too eager: the same prefab placed twice side by side is not a
// prefab placing itself, and a placed prefab adds no level of its own, so all three roots are 60
// deep.
TEST_F(LoaderLimits, ScenesOfNormalSizeStillLoadWhole) {
  prefab("chain", nested_objects(60));
  const auto roots =
      gw::SceneFile::parse(R"({"objects": [)" + nested_objects(60) + R"(, {"prefab": "chain"}, {"prefab": "chain"}]})",
                           "limits", assets.path().string());
  ASSERT_TRUE(roots);
  ASSERT_EQ(roots->size(), 3u);
  for (const auto& r : *roots) EXPECT_EQ(depth_of(*r), 60u);
  // The message is evaluated when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// A number field given a number that an int cannot hold converted with undefined behaviour.
TEST_F(LoaderLimits, AnIntFieldOutsideTheIntRangeIsRefusedAndKeepsItsDefault) {
  // The values are pasted in as JSON text. 2147483648.0 is one past the largest int, while 7.9 is
  // in range and is cut to 7 without a log line.
  const struct {
    const char* value;
    int count;
    bool refused;
  } cases[] = {{"1e20", 5, true}, {"-1e20", 5, true}, {"2147483648.0", 5, true},
               {"7.9", 7, false}, {"-3", -3, false},  {"2147483647", 2147483647, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    log.clear();
    const auto roots = gw::SceneFile::parse(
        std::string(R"({"objects": [{"name": "A", "components": [{"type": "Counter", "count": )") + c.value + "}]}]}",
        "limits", assets.path().string());
    // A refused field does not cost the object or its component: both still load.
    ASSERT_TRUE(roots && roots->size() == 1);
    EXPECT_EQ((*roots)[0]->get_component<Counter>()->count, c.count);
    EXPECT_EQ(logged_containing(log, "Counter.count"), c.refused);
  }
}

TEST_F(LoaderLimits, ATitleWhoseLevelsAreNoWholeNumberIsRefused) {
  const std::string head =
      R"({"app_id": "com.example.t", "product_name": "T", "build_list": [{"name": "Game", "file": "g.json"}], "levels": )";
  // Zero is refused as well. -4294967295 would wrap to 1 in 32 bits and pass for a sensible count,
  // so the range has to be checked before any narrowing.
  const struct {
    const char* levels;
    bool loads;
  } cases[] = {{"20", true},        {"1e20", false},        {"20.5", false},
               {"0", false},        {"-4294967295", false}, {"18446744073709551615", false},
               {"2147483647", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    gw::test::write_file(assets / "titles/t.json", head + c.levels + "}");
    log.clear();
    const std::optional<Title> t = Title::load(assets.path().string(), "t");
    EXPECT_EQ(t.has_value(), c.loads);
    EXPECT_EQ(logged_containing(log, "is malformed"), !c.loads) << "a refusal says why";
  }
}

// The readers copy sections of the settings; copying JSON recurses.
TEST_F(LoaderLimits, AdSettingsNestedTooDeepAreReadAsEmptyWithALogLine) {
  const std::string path = assets / "ads.json";
  gw::AppIdentity id;
  // The setting holds the path of the file that read() loads.
  id.settings[gw::adnet::AdSettings::kBuildSetting] = path;
  gw::App::set_identity(id);
  gw::test::write_file(path,
                       R"({"nativeAdvance": {"a": )" + std::string(100000, '[') + std::string(100000, ']') + "}}");
  EXPECT_EQ(gw::adnet::AdSettings::read(), nlohmann::json::object());
  EXPECT_TRUE(log.contains("ad settings: " + path + " is nested deeper than 64 levels"));
  // A good file at the same path is picked up by the next read(), so an earlier refusal does not
  // stick.
  gw::test::write_file(path, R"({"nativeAdvance": {"appId": "x"}})");
  EXPECT_EQ(gw::adnet::AdSettings::read()["nativeAdvance"]["appId"], "x");
  // The identity is shared by the whole process; clearing it keeps later tests from reading
  // settings from this test's folder.
  gw::App::set_identity({});
}
