#include "platform/app/app.hpp"

#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "platform/core/log.hpp"

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace gw {
namespace {
AppIdentity g_identity;
bool g_quit = false;
std::optional<std::string> g_title_request;
}  // namespace

const AppIdentity& App::identity() { return g_identity; }
void App::set_identity(AppIdentity id) { g_identity = std::move(id); }

void App::request_quit() {
  if (!g_quit) log::write("quit requested");
  g_quit = true;
}

bool App::quit_requested() { return g_quit; }
void App::clear_quit() { g_quit = false; }

void App::request_title(std::string id) { g_title_request = std::move(id); }

std::optional<std::string> App::take_title_request() {
  auto r = std::move(g_title_request);
  g_title_request.reset();
  return r;
}

std::string App::setting(const std::string& key, const std::string& fallback) {
  auto it = g_identity.settings.find(key);
  return it == g_identity.settings.end() ? fallback : it->second;
}

App::Platform App::platform() {
#if defined(__ANDROID__)
  return Platform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  return Platform::IPhone;
#else
  return Platform::Desktop;
#endif
}

void App::keep_screen_awake() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_DisableScreenSaver();
}

bool App::open_url(const std::string& url) {
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  const bool printable = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (!web || !printable || url.size() > 2048) {
    log::write("not opening \"" + url.substr(0, 200) + "\": only http and https addresses are opened");
    return false;
  }
#if defined(__EMSCRIPTEN__)
  // In the browser the address opens in a new tab, as a link would.
  if (SDL_OpenURL(url.c_str()) != 0) {
    log::write("cannot open " + url + ": " + SDL_GetError());
    return false;
  }
  log::write("opened " + url);
  return true;
#else
  // xdg-open gets the address as its one argument: no shell ever sees it.
  const char* opener = std::getenv("GW_URL_OPENER");
  std::string program = opener && *opener ? opener : "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    log::write("cannot open " + url + ": " + program + " did not start");
    return false;
  }
  log::write("opened " + url);
  // The opener hands the address to the browser and exits; it is reaped later, never waited
  // for, so the frame goes on at once.
  static std::vector<pid_t> openers;
  openers.push_back(pid);
  std::erase_if(openers, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  return true;
#endif
}

}  // namespace gw
