#pragma once
// A title of the program: its identity, its scenes and its number of levels, read from
// assets/titles/<id>.json. The two titles share the program and keep separate progress.

#include <optional>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"

struct Title {
  gw::AppIdentity identity;
  int levels = 0;
  std::vector<gw::SceneEntry> build_list;

  // Null, with a log line saying why, when the file is missing or malformed.
  static std::optional<Title> load(const std::string& assets_dir, const std::string& id);
};
