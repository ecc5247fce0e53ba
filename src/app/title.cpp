#include "app/title.hpp"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game_flow/preferences.hpp"
#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"

bool Title::enter(gw::Engine& engine, const std::string& store_path, const std::string& scene) const {
  gw::App::set_identity(identity);
  gw::KeyValueStore::open_global(store_path);
  Preferences::SetLevelCount(levels);
  Preferences::Forget();
  engine.set_build_list(build_list);
  gw::log::write("playing " + identity.product_name);
  // The ad service and its networks were made for the title left behind (its identifier, its
  // ad units): the new title's scene brings its own.
  engine.release_kept();
  return engine.load_scene_now(scene);
}

std::string Title::store_path(const std::string& given, const std::string& first_title) const {
  if (given.empty()) return gw::default_store_path(identity.app_id);
  return identity.title == first_title ? given : given + "." + identity.title;
}

std::optional<Title> Title::load(const std::string& assets_dir, const std::string& id) {
  const std::string path = assets_dir + "/titles/" + id + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    gw::log::write("title \"" + id + "\": cannot read " + path);
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    const nlohmann::json j = nlohmann::json::parse(ss.str());
    Title t;
    t.identity.title = id;
    t.identity.app_id = j.at("app_id").get<std::string>();
    t.identity.product_name = j.at("product_name").get<std::string>();
    t.identity.development_build = j.value("development_build", true);
    // A whole number only: a float outside int's range would not convert (undefined behaviour).
    const nlohmann::json& levels = j.at("levels");
    if (!levels.is_number_integer() || levels < 1 || levels > std::numeric_limits<int>::max())
      throw std::invalid_argument("\"levels\" is not a whole number from 1");
    t.levels = levels.get<int>();
    if (j.contains("settings"))
      for (const auto& [k, v] : j.at("settings").items()) t.identity.settings[k] = v.get<std::string>();
    for (const auto& e : j.at("build_list"))
      t.build_list.push_back({e.at("name").get<std::string>(), e.at("file").get<std::string>()});
    if (t.build_list.empty() || t.levels < 1) throw std::invalid_argument("no scenes or no levels");
    return t;
  } catch (const std::exception& e) {
    gw::log::write("title \"" + id + "\": " + path + " is malformed: " + e.what());
    return std::nullopt;
  }
}
