#include "platform/app/app.hpp"

#include "platform/core/log.hpp"

namespace gw {
namespace {
AppIdentity g_identity;
bool g_quit = false;
}  // namespace

const AppIdentity& App::identity() { return g_identity; }
void App::set_identity(AppIdentity id) { g_identity = std::move(id); }

void App::request_quit() {
  if (!g_quit) log::write("quit requested");
  g_quit = true;
}

bool App::quit_requested() { return g_quit; }
void App::clear_quit() { g_quit = false; }

}  // namespace gw
