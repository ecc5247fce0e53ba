/*
 * Holds the process-wide pause flag and two volumes, which the mixer reads.
 */
#include "platform/audio/audio.hpp"

#include <algorithm>

#include "platform/core/trace.hpp"

namespace gw {
namespace {
bool g_paused = false;
float g_music = 1.0f;
float g_effects = 1.0f;
}  // namespace

void Audio::pause_all() {
  // Only a change is traced, so pausing twice leaves one event.
  if (!g_paused) trace::event("audio", {{"paused", true}});
  g_paused = true;
}

void Audio::resume_all() {
  if (g_paused) trace::event("audio", {{"paused", false}});
  g_paused = false;
}

bool Audio::paused() { return g_paused; }

void Audio::set_volumes(float music, float effects) {
  // Values outside the range are pulled in: 1.5 becomes 1.
  g_music = std::clamp(music, 0.0f, 1.0f);
  g_effects = std::clamp(effects, 0.0f, 1.0f);
}

float Audio::volume_for(bool music) { return music ? g_music : g_effects; }

}  // namespace gw
