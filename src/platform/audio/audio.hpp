#pragma once
// The game's global audio switch. Pausing holds every playing source where it is; resuming
// lets them go on. The mixer obeys this state; the game only flips it. Two volumes, for music
// and for every other sound, scale each source's own volume (both 1 until set).

namespace gw {

class Audio {
public:
  static void pause_all();
  static void resume_all();
  static bool paused();
  static void set_volumes(float music, float effects);  // each held within 0..1
  static float volume_for(bool music);
};

}  // namespace gw
