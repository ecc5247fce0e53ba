// Downloaded pictures: any bytes go to the decoder. Nothing may crash; a picture that comes
// back is within the pixel budget and holds exactly its pixels.
#include <cstdint>

#include "fuzz_support.hpp"
#include "platform/picture/picture_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto p = gw::PictureDecoder::decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!p) {
    if (error.empty()) gw::fuzz::broken("a refused picture without a reason");
    return 0;
  }
  if (p->width < 1 || p->height < 1 || p->width > gw::PictureDecoder::kMaxSide ||
      p->height > gw::PictureDecoder::kMaxSide ||
      static_cast<long>(p->width) * p->height > gw::PictureDecoder::kMaxPixels)
    gw::fuzz::broken("a picture outside the pixel budget");
  if (p->pixels.size() != static_cast<std::size_t>(p->width) * static_cast<std::size_t>(p->height) * 4)
    gw::fuzz::broken("a picture whose pixels do not match its size");
  return 0;
}
