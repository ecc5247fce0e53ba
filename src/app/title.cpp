/*
 * Turns a JSON description of a title into a running game. Loading builds a complete Title or
 * gives nothing, and entering it then switches the process-wide state (identity, progress store,
 * preferences, settings) and the engine over to it. A feed host set for the run is shared by all
 * titles but is read only during loading, so it must be set before the titles it is meant for are
 * loaded.
 */
#include "app/title.hpp"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game_flow/preferences.hpp"
#include "game_flow/settings.hpp"
#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"

bool Title::enter(gw::Engine& engine, const std::string& store_path, const std::string& scene) const {
  gw::App::set_identity(identity);
  gw::KeyValueStore::open_global(store_path);
  // The store must be open by now: the settings dropped below are asked for again in use_bindings,
  // which has to find this title's store and not the last one's.
  Preferences::SetLevelCount(levels);
  Preferences::Forget();
  Settings::Forget();  // each title keeps its settings in its own store
  engine.set_build_list(build_list);
  use_bindings(engine);
  gw::log::write("playing " + identity.product_name);
  // The ad service and its networks were made for the title left behind (its identifier, its
  // ad units): the new title's scene brings its own.
  engine.release_kept();
  return engine.load_scene_now(scene);
}

void Title::use_bindings(gw::Engine& engine) const {
  // Defaults go in first because the player's rebound keys are laid over them.
  engine.input().set_default_bindings(bindings);
  Settings::Instance().ApplyKeys(engine.input());
}

std::string Title::store_path(const std::string& given, const std::string& first_title) const {
  if (given.empty()) return gw::default_store_path(identity.app_id);
  // With `given` "save.dat", the first title uses "save.dat" itself and a title "b" uses
  // "save.dat.b".
  return identity.title == first_title ? given : given + "." + identity.title;
}

namespace {

std::optional<std::string> g_feed_host;  // this run's, in place of the titles' own

// "file:feeds", or http(s)://host[:port][/path] in printable characters without spaces.
bool acceptable_feed_host(const std::string& host, std::string& why) {
  if (host == "file:feeds") return true;
  const bool http = host.rfind("http://", 0) == 0, https = host.rfind("https://", 0) == 0;
  if (!http && !https) {
    why = "only http and https addresses, or file:feeds (the bundled feeds), are feed hosts";
    return false;
  }
  if (host.size() > 2048) {
    why = "the address is longer than 2048 characters";
    return false;
  }
  for (const char ch : host)
    if (const auto c = static_cast<unsigned char>(ch); c <= 0x20 || c >= 0x7f) {
      why = "the address has a space or a character that is not printable ASCII";
      return false;
    }
  const std::string rest = host.substr(http ? 7 : 8);
  const std::string name = rest.substr(0, rest.find_first_of("/?#"));
  if (name.empty() || name.find('@') != std::string::npos) {
    why = name.empty() ? "the address names no host" : "the address carries a user name";
    return false;
  }
  return true;
}

}  // namespace

bool Title::set_feed_host(const std::string& host, std::string* why) {
  if (host.empty()) {
    g_feed_host.reset();
    return true;
  }
  std::string reason;
  if (!acceptable_feed_host(host, reason)) {
    if (why) *why = reason;
    return false;
  }
  g_feed_host = host;
  return true;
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
    // The type is tested first, so 3.0 is refused as a float, and the upper bound keeps get<int>
    // from narrowing.
    if (!levels.is_number_integer() || levels < 1 || levels > std::numeric_limits<int>::max())
      throw std::invalid_argument("\"levels\" is not a whole number from 1");
    t.levels = levels.get<int>();
    // A value that is not a string throws, which rejects the whole title.
    if (j.contains("settings"))
      for (const auto& [k, v] : j.at("settings").items()) t.identity.settings[k] = v.get<std::string>();
    // Comes after the file's settings so that the run's host replaces theirs.
    if (g_feed_host) t.identity.settings["promo_feed_host"] = t.identity.settings["ad_switch_feed_host"] = *g_feed_host;
    for (const auto& e : j.at("build_list"))
      t.build_list.push_back({e.at("name").get<std::string>(), e.at("file").get<std::string>()});
    if (t.build_list.empty() || t.levels < 1) throw std::invalid_argument("no scenes or no levels");
    if (j.contains("bindings")) t.bindings = gw::Bindings::from_json(j.at("bindings"));
    return t;
  } catch (const std::exception& e) {
    gw::log::write("title \"" + id + "\": " + path + " is malformed: " + e.what());
    return std::nullopt;
  }
}
