#pragma once
// Application services: which title is running, and the request to quit.

#include <map>
#include <optional>
#include <string>

namespace gw {

struct AppIdentity {
  std::string title;         // "career" or "pipeline"
  std::string app_id;        // reverse-domain application identifier
  std::string product_name;  // shown in the window title and the store
  bool development_build = true;
  std::map<std::string, std::string> settings;  // the title's build settings (addresses, hosts)
};

class App {
public:
  static const AppIdentity& identity();
  static void set_identity(AppIdentity id);
  static void request_quit();  // the runner stops after the current frame
  static bool quit_requested();
  static void clear_quit();
  // Asks the runner to switch to another title after this frame (the menu's title button).
  static void request_title(std::string id);
  static std::optional<std::string> take_title_request();  // the request, once
  // A build setting of the running title; `fallback` when the title has none.
  static std::string setting(const std::string& key, const std::string& fallback = {});
  // Which kind of device the game runs on, for the store and feed addresses.
  enum class Platform { Android, IPhone, Desktop };
  static Platform platform();
  // Keeps the screen from dimming or locking while the game runs (a window made later too).
  static void keep_screen_awake();
  // Opens an http or https address in the system browser, without a shell. Anything else is
  // refused with a log line. Returns whether a browser was started.
  static bool open_url(const std::string& url);
};

}  // namespace gw
