#pragma once
// Analytics: custom events and what the player told about themselves, one JSON object per line
// appended to a local file, each line with the event, the application identifier and the UTC
// time:
//
//   {"event":"custom","name":"Menu","params":{},"app":"com.example.app","time":"2025-03-01T10:00:00Z"}
//   {"event":"user_gender","gender":"Female",...}
//   {"event":"user_birth_year","year":1990,...}
//
// The file is the title's build setting "analytics_file" when it has one, else analytics.jsonl
// next to the progress store. Nothing is sent anywhere. A file that cannot be written costs one
// log line per path and the game goes on.

#include <string>

#include <nlohmann/json.hpp>

namespace gw {

class Analytics {
public:
  enum class Gender { Male, Female, Unknown };
  static const char* gender_name(Gender g);

  static void set_file(std::string path);  // empty: back to the default
  static std::string file();

  // Each returns whether its line was written.
  static bool custom_event(const std::string& name, const nlohmann::json& params = nlohmann::json::object());
  static bool set_user_gender(Gender g);
  static bool set_user_birth_year(int year);

private:
  static bool write(nlohmann::json line);
};

}  // namespace gw
