#pragma once
// A title of the program: its identity, its scenes, its number of levels and its controls (the
// keys and pad inputs of its named axes, gw::Bindings), read from assets/titles/<id>.json. The
// two titles share the program and keep separate progress and settings.

#include <optional>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/input/bindings.hpp"

struct Title {
  gw::AppIdentity identity;
  int levels = 0;
  std::vector<gw::SceneEntry> build_list;
  gw::Bindings bindings;  // the defaults; the player's rebinding goes on top

  // Gives the engine's input this title's bindings, with the player's rebound keys (the
  // settings of the store open now) on top.
  void use_bindings(gw::Engine& engine) const;

  // Null, with a log line saying why, when the file is missing or malformed.
  static std::optional<Title> load(const std::string& assets_dir, const std::string& id);

  // The feed host of this run (--feed-host, GW_FEED_HOST): it takes the place of both feed hosts
  // (`promo_feed_host`, `ad_switch_feed_host`) of every title loaded from now on, so a tester
  // points the game at a server of their own. Only the bundled feeds ("file:feeds") or an http
  // or https address with a host are taken; anything else is refused (false, with why) and
  // changes nothing. An empty host goes back to the titles' own.
  static bool set_feed_host(const std::string& host, std::string* why = nullptr);

  // Makes this the running title: its identity, its own progress store at `store_path` (the
  // one before is saved and closed), its scenes; then loads `scene` at once.
  bool enter(gw::Engine& engine, const std::string& store_path, const std::string& scene) const;

  // Where this title keeps its progress: the player's data folder, or beside `given` (the
  // --store file) with the title's name added, so two titles never share one store.
  std::string store_path(const std::string& given, const std::string& first_title) const;
};
