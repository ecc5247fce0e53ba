#pragma once
// Turns downloaded PNG or JPEG bytes into a Picture (through SDL2_image).
//
// Only PNG and JPEG are accepted, told apart by their leading bytes, and the size written in the
// file is checked against the pixel budget before anything is decoded, so a small file that
// claims a huge picture costs no memory and no time. Works without SDL_Init, and on any thread
// (several pictures may decode at once).

#include <memory>
#include <string>
#include <string_view>

#include "platform/picture/picture.hpp"

namespace gw {

class PictureDecoder {
public:
  // Larger pictures are refused. A promotion picture is 512 x 512; the budget of 2 megapixels
  // (8 MiB of RGBA, a 2048 x 1024 banner) leaves it room, and no side may pass what a texture
  // can be.
  static constexpr long kMaxPixels = 2048L * 1024L;
  static constexpr int kMaxSide = 4096;

  // The picture, or null with the reason in `error` (when given). Never throws.
  static std::shared_ptr<const Picture> decode(std::string_view bytes, std::string* error = nullptr);
};

}  // namespace gw
