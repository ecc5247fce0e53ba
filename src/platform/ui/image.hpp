#pragma once
// A picture element of the UI: a colour, an optional sprite (a texture name), and a fill
// amount for bars. Shown while the component is enabled and its object active.
//
// The sprite is assets/textures/<sprite>.png, multiplied by the colour. The looks of a mobile
// game's panels and buttons come from the shape fields: rounded corners, an outline, a drop
// shadow and a shine over the top half. Lengths are reference pixels (see RectTransform).

#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace gw {

class Image : public Component {
public:
  glm::vec3 color{1.0f};
  float alpha = 1.0f;
  std::string sprite;        // texture name under assets/textures, or empty for a plain colour
  float fill_amount = 1.0f;  // 0..1, drawn from the left edge

  bool raycast_target = true;  // takes taps (and hides what is under it from them)
  float corner_radius = 0.0f;  // px; at least half the short side makes a pill or a circle
  float outline_width = 0.0f;  // px; 0 draws none
  glm::vec3 outline_color{0.0f};
  float shadow = 0.0f;           // px the drop shadow falls below; a pressed button sinks by it
  float shine = 0.0f;            // 0..1: how much lighter the top half is
  bool tiled = false;            // the sprite repeats at its own size instead of stretching
  bool preserve_aspect = false;  // the sprite keeps its proportions, centred in the rectangle
  bool cover = false;            // the sprite keeps its proportions and fills it, cut at the sides (backgrounds)
};

}  // namespace gw
