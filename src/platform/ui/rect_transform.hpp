#pragma once
// Where a UI element sits in its parent's rectangle, in reference pixels: the pixels of the
// canvas's reference screen (1280x720), scaled with the real one so a layout looks the same at
// 1280x720, 960x540 and on a 19.5:9 phone.
//
// Fractions of a rectangle run from (0, 0) at its top-left corner to (1, 1) at its bottom-right.
//   anchor_min, anchor_max: the part of the parent the element hangs from. Equal anchors pin it to
//     one point and `size` is its size; apart, it stretches with the parent and `size` is added to
//     the anchored span (negative insets it).
//   pivot: the point of the element that `offset` places.
//   offset: reference pixels from the anchor point (the anchors mixed by the pivot) to the pivot.
//   scale: times the element's size and everything it holds (their sizes, offsets and text),
//     about its pivot; the element stays where `offset` puts the pivot. What is drawn bigger
//     also takes taps over the bigger area: there is only the one rectangle.
// Pairs are two numbers, [x, y]. An object without a RectTransform fills its parent.
//
//   {"type": "RectTransform", "anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1],
//    "offset": [-24, -24], "size": [160, 96]}      a 160x96 box 24 px in from the bottom-right corner

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.hpp"
#include "platform/ui/ui_rect.hpp"

namespace gw {

class RectTransform : public Component {
public:
  std::vector<float> anchor_min{0.5f, 0.5f};
  std::vector<float> anchor_max{0.5f, 0.5f};
  std::vector<float> pivot{0.5f, 0.5f};
  std::vector<float> offset{0.0f, 0.0f};
  std::vector<float> size{100.0f, 100.0f};
  float scale = 1.0f;  // of itself and what it holds; not above 0 counts as 1

  // The element's rectangle inside `parent` (screen units), at `units` screen units per reference
  // pixel. A pair of the wrong length counts as its default (the scene checker reports it).
  UiRect place(const UiRect& parent, float units) const;
  // The screen units per reference pixel of what it holds, under a parent at `parent_scale`.
  float inner_scale(float parent_scale) const { return scale > 0.0f ? parent_scale * scale : parent_scale; }

  glm::vec2 offset_xy() const;
  void set_offset(glm::vec2 o) { offset = {o.x, o.y}; }
  glm::vec2 size_xy() const;
  void set_size(glm::vec2 s) { size = {s.x, s.y}; }

  void check(SceneCheck& out) const override;

  // [x, y] as a vector, or `fallback` when it does not hold exactly two numbers.
  static glm::vec2 pair(const std::vector<float>& v, glm::vec2 fallback);
};

}  // namespace gw
