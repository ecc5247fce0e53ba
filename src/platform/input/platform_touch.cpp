#include "platform/input/platform_touch.hpp"

#include <SDL.h>

namespace gw {

void send_platform_touch(TouchPhase phase, std::int64_t finger, glm::vec2 at, glm::vec2 screen) {
  // The touch device our own touches come from: any id that a real screen would not have.
  constexpr SDL_TouchID kDevice = 0x67770001;
  SDL_Event e{};
  e.type = phase == TouchPhase::Down ? SDL_FINGERDOWN : phase == TouchPhase::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.touchId = kDevice;
  e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
  const glm::vec2 n = at / glm::max(screen, glm::vec2(1.0f));
  e.tfinger.x = n.x;
  e.tfinger.y = n.y;
  e.tfinger.pressure = phase == TouchPhase::Up ? 0.0f : 1.0f;
  SDL_PushEvent(&e);
}

}  // namespace gw
