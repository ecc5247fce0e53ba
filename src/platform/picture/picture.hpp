#pragma once
// A decoded picture in memory, ready for the UI to upload as a texture.

#include <cstdint>
#include <vector>

namespace gw {

struct Picture {
  int width = 0;   // pixels
  int height = 0;  // pixels
  // Rows top to bottom, each `width` pixels of 4 bytes in the order R, G, B, A (straight alpha);
  // no padding between rows, so the size is width * height * 4.
  std::vector<std::uint8_t> pixels;
};

}  // namespace gw
