#pragma once
// The game's global audio switch. Pausing holds every playing source where it is; resuming
// lets them go on. The mixer obeys this state; the game only flips it.

namespace gw {

class Audio {
public:
  static void pause_all();
  static void resume_all();
  static bool paused();
};

}  // namespace gw
