#pragma once
// Application services: which title is running, and the request to quit.

#include <string>

namespace gw {

struct AppIdentity {
  std::string title;         // "career" or "pipeline"
  std::string app_id;        // reverse-domain application identifier
  std::string product_name;  // shown in the window title and the store
  bool development_build = true;
};

class App {
public:
  static const AppIdentity& identity();
  static void set_identity(AppIdentity id);
  static void request_quit();  // the runner stops after the current frame
  static bool quit_requested();
  static void clear_quit();
};

}  // namespace gw
