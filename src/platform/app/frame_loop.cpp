/*
 * Runs frames back to back, blocking the caller until one returns false.
 */
#include "platform/app/frame_loop.hpp"

namespace gw {

bool frames_driven_by_browser() { return false; }

void run_frame_loop(std::function<bool()> frame) {
  while (frame()) {
  }
}

}  // namespace gw
