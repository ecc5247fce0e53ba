// The engine layer knows nothing of the game: no file under src/platform, comments included,
// names an axis the titles bind, a scene of their build lists or a tag their scenes and prefabs
// give objects. Names are matched as whole words, case and all ("Game" the scene, not "game").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void tags_in(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (const auto t = j.find("tag"); t != j.end() && t->is_string() && !t->get<std::string>().empty())
      out.insert(t->get<std::string>());
    for (const auto& [k, v] : j.items()) tags_in(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) tags_in(v, out);
  }
}

// name -> what it is ("axis", "scene", "tag"), from the titles and what they load.
std::map<std::string, std::string> game_names() {
  const fs::path assets = GW_ASSETS_DIR;
  std::map<std::string, std::string> names;
  std::set<std::string> tags;
  for (const auto& title : fs::directory_iterator(assets / "titles")) {
    const auto t = nlohmann::json::parse(read(title.path()));
    for (const auto& e : t.at("build_list")) {
      names[e.at("name").get<std::string>()] = "scene";
      tags_in(nlohmann::json::parse(read(assets / e.at("file").get<std::string>())), tags);
    }
    for (const char* list : {"keys", "pad"})
      for (const auto& b : t.at("bindings").at(list)) names[b.at("axis").get<std::string>()] = "axis";
  }
  for (const auto& prefab : fs::directory_iterator(assets / "prefabs"))
    if (prefab.path().extension() == ".json") tags_in(nlohmann::json::parse(read(prefab.path())), tags);
  for (const std::string& t : tags) names.emplace(t, "tag");
  return names;
}

TEST(EngineLayer, NamesNoAxisSceneOrTagOfTheGame) {
  const auto names = game_names();
  // What the titles must have for the check to mean something.
  for (const char* known : {"Game", "MainMenu"}) EXPECT_EQ(names.count(known), 1u) << known;
  ASSERT_GE(names.size(), 20u);
  std::string alternatives;
  for (const auto& [name, kind] : names) alternatives += (alternatives.empty() ? "" : "|") + name;
  const std::regex word("(^|[^A-Za-z0-9_])(" + alternatives + ")(?![A-Za-z0-9_])");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(GW_TEST_DIR) / ".." / "src" / "platform")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string text = read(entry.path());
    int line = 1;
    std::size_t at = 0;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), word); m != std::sregex_iterator(); ++m) {
      const auto pos = static_cast<std::size_t>(m->position(2));
      line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                          text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
      at = pos;
      const std::string name = m->str(2);
      ADD_FAILURE() << entry.path().lexically_normal().string() << ":" << line << " names the " << names.at(name)
                    << " \"" << name << "\"";
    }
  }
  EXPECT_GT(files, 100) << "the engine layer's sources were found";
}

}  // namespace
