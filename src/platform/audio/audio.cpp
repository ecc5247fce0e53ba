#include "platform/audio/audio.hpp"

#include "platform/core/trace.hpp"

namespace gw {
namespace {
bool g_paused = false;
}

void Audio::pause_all() {
  if (!g_paused) trace::event("audio", {{"paused", true}});
  g_paused = true;
}

void Audio::resume_all() {
  if (g_paused) trace::event("audio", {{"paused", false}});
  g_paused = false;
}

bool Audio::paused() { return g_paused; }

}  // namespace gw
