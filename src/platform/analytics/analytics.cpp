/*
 * Turns each event into one JSON object and appends it as a line to a local file. The public
 * methods build the fields of their own event; write() adds the application and time, opens the
 * file, and reports failure by its return value and a log line.
 */
#include "platform/analytics/analytics.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/app/app.hpp"
#include "platform/core/log.hpp"
#include "platform/store/key_value_store.hpp"

namespace gw {
namespace {
std::string g_file;  // set by set_file; empty: the default

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}
}  // namespace

const char* Analytics::gender_name(Gender g) {
  switch (g) {
    case Gender::Male: return "Male";
    case Gender::Female: return "Female";
    case Gender::Unknown: return "Unknown";
  }
  return "Unknown";
}

void Analytics::set_file(std::string path) { g_file = std::move(path); }

// Looked up again for each line, so a new path takes effect with the next event. A path from
// set_file wins over the build setting, and that over the default.
std::string Analytics::file() {
  if (!g_file.empty()) return g_file;
  const std::string configured = App::setting("analytics_file");
  if (!configured.empty()) return configured;
  const std::filesystem::path store = default_store_path(App::identity().app_id);
  return (store.parent_path() / "analytics.jsonl").string();
}

bool Analytics::write(nlohmann::json line) {
  line["app"] = App::identity().app_id;
  line["time"] = utc_now();
  const std::string path = file();
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code is not checked: if the directory is missing, opening the file fails and is
  // reported below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << line.dump() << '\n';
  // Flushed before success is reported, so an error in writing out the buffer counts as a failure.
  if (out && out.flush()) return true;
  static std::set<std::string> reported;
  if (reported.insert(path).second) log::write("analytics: cannot write " + path);
  return false;
}

bool Analytics::custom_event(const std::string& name, const nlohmann::json& params) {
  // Params that are not an object, such as a number or an array, are written as {} so that readers
  // find an object there.
  return write(
      {{"event", "custom"}, {"name", name}, {"params", params.is_object() ? params : nlohmann::json::object()}});
}

bool Analytics::set_user_gender(Gender g) { return write({{"event", "user_gender"}, {"gender", gender_name(g)}}); }

bool Analytics::set_user_birth_year(int year) { return write({{"event", "user_birth_year"}, {"year", year}}); }

}  // namespace gw
