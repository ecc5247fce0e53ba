#pragma once
// Touches sent out through the platform's own touch input, so that they come back into the game
// the way a real finger's do, through every layer a finger goes through:
//   - on the desktop as SDL's touch events, taken in by the window's event pump at the start of
//     the next frame (a window is needed: nothing pumps events without one);
//   - in the browser to the page, which plays them through the browser's touch input (the
//     browser test replays them with DevTools' touch emulation, see tests/web); they arrive as
//     the browser's touches a frame or more later.
// `at` is in the UI's screen units, on a screen `screen` big; `finger` names one finger from
// its Down to its Up.

#include <cstdint>

#include <glm/glm.hpp>

namespace gw {

enum class TouchPhase { Down, Move, Up };

void send_platform_touch(TouchPhase phase, std::int64_t finger, glm::vec2 at, glm::vec2 screen);

}  // namespace gw
