#pragma once
// The screen's orientation as the banner network sees it, worked out from the game window's
// size: a window taller than wide is "Portrait", any other "Landscape". With no window (the
// headless clock) the screen is the 1280 x 720 reference, so "Landscape".
//
// The device's physical orientation is what a phone's sensor reports; a desktop has none, so it
// follows the window (portrait, or landscape left) unless a source is set. Both sources can be
// set (tests turn the screen with them); an empty function goes back to the window.

#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace gw::adnet {

class ScreenOrientation {
public:
  enum class Device { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

  static void set_window_size_source(std::function<glm::ivec2()> source);
  static void set_device_source(std::function<Device()> source);

  static glm::ivec2 window_size();  // pixels
  static std::string name();        // "Portrait", "Landscape", or "Unknown" for an empty window
  static Device device();
};

}  // namespace gw::adnet
