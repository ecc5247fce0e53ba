#include "platform/input/platform_touch.hpp"

#include <emscripten.h>

namespace gw {

// The page keeps them in Module.gwTouchQueue, in CSS pixels of the canvas, until it plays them,
// each with the number of the frame that sent it, so that the player can spread them over the
// frames as a finger's would be and not hand a whole drag to one frame.
void send_platform_touch(TouchPhase phase, std::int64_t finger, glm::vec2 at, glm::vec2 screen) {
  const char* kind = phase == TouchPhase::Down ? "down" : phase == TouchPhase::Up ? "up" : "move";
  EM_ASM(
      {
        var canvas = Module.canvas;
        var r = canvas.getBoundingClientRect();
        (Module.gwTouchQueue = Module.gwTouchQueue || []).push({
          phase : UTF8ToString($0),
          id : $1,
          x : r.left + $2 / $4 * r.width,
          y : r.top + $3 / $5 * r.height,
          frame : Module.gwFrames | 0
        });
      },
      kind, static_cast<double>(finger), static_cast<double>(at.x), static_cast<double>(at.y),
      static_cast<double>(screen.x), static_cast<double>(screen.y));
}

}  // namespace gw
