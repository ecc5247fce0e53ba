#include "platform/app/frame_loop.hpp"

#include <emscripten.h>

#include <utility>

namespace gw {
namespace {

std::function<bool()> g_frame;

void one_frame(void*) {
  // The page counts the frames shown and the milliseconds the game spent in them (its tests read
  // the time to the first frame, the rate, and how much of a frame is the game's own work: the
  // rest is the browser drawing what the frames handed it).
  EM_ASM({ Module.gwFrames = (Module.gwFrames | 0) + 1; });
  const double start = emscripten_get_now();
  const bool more = g_frame && g_frame();
  EM_ASM({ Module.gwFrameWorkMs = (Module.gwFrameWorkMs || 0) + $0; }, emscripten_get_now() - start);
  if (!more) {
    emscripten_cancel_main_loop();
    g_frame = nullptr;
  }
}

}  // namespace

bool frames_driven_by_browser() { return true; }

void run_frame_loop(std::function<bool()> frame) {
  g_frame = std::move(frame);
  // 0: the browser's animation frames set the pace; true: this call does not return.
  emscripten_set_main_loop_arg(&one_frame, nullptr, 0, true);
}

}  // namespace gw
