#pragma once
// The root of a piece of UI: what is below an object with a Canvas is drawn and tapped as one
// layer covering the whole screen. Layers go in sorting order (higher on top, and tapped
// first), then in scene order. UI elements outside every canvas are neither drawn nor tapped.
//
// The canvas scales its reference screen (1280x720) to the real one so that the whole reference
// area always fits: at 16:9 it fills the screen exactly, a wider phone (19.5:9) gets more width,
// a 4:3 tablet more height, and elements anchored to the edges follow them.
// Switching the component off hides the layer and stops its taps; its objects keep running.
//
// Where the layer is laid out (`area`): the game's own layers (the default, "") go in the game's
// part of the screen, which is the whole screen less the bands that banners keep at its top and
// bottom edges, so no control of the game ever sits under a banner. "screen" lays a layer over
// the whole screen (an ad that covers everything). "top" and "bottom" are a banner's layer: over
// the whole screen, keeping the band from that edge to the far side of what the layer draws.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Canvas : public Component {
public:
  int sorting_order = 0;
  std::vector<float> reference_size{1280.0f, 720.0f};  // [w, h] in reference pixels
  std::string area;                                    // "", "screen", "top" or "bottom"

  enum class Area { Play, Screen, Top, Bottom };
  Area area_kind() const;  // an unknown name counts as the game's part (the checker reports it)

  // Screen units per reference pixel on a screen of this size (0 for an empty screen).
  float scale_for(glm::vec2 screen) const;

  void check(SceneCheck& out) const override;
};

}  // namespace gw
