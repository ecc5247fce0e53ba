#pragma once
// Turns downloaded PNG or JPEG bytes into a Picture (through SDL2_image).
//
// Only PNG and JPEG are accepted, told apart by their leading bytes, and the size written in the
// file is checked before anything is decoded, so a small file that claims a huge picture costs
// no memory. Works without SDL_Init.

#include <memory>
#include <string>
#include <string_view>

#include "platform/picture/picture.hpp"

namespace gw {

class PictureDecoder {
public:
  // Larger pictures are refused: 4096 x 4096 RGBA is 64 MiB, already more than a promotion needs.
  static constexpr int kMaxSide = 4096;

  // The picture, or null with the reason in `error` (when given). Never throws.
  static std::shared_ptr<const Picture> decode(std::string_view bytes, std::string* error = nullptr);
};

}  // namespace gw
