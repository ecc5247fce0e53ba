/*
 * Reads just enough of a PNG or JPEG header to learn the type and size, checks the size against
 * the limits, and only then hands the bytes to SDL_image. The loaded surface is converted to RGBA
 * and copied row by row into a Picture. Every failure leaves decode() through one helper that
 * fills in the reason and gives null.
 */
#include "platform/picture/picture_decoder.hpp"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include <SDL.h>
#include <SDL_image.h>

namespace gw {
namespace {

struct Header {
  const char* type;  // SDL_image's name of the format
  // Kept unsigned, so a size with its top bit set stays a huge number and fails the limit instead
  // of turning negative.
  std::uint32_t width;
  std::uint32_t height;
};

// Big-endian: bytes 0x02 0x80 give 2 * 256 + 128 = 640. The caller must have checked that the
// bytes are there.
std::uint32_t be16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) { return (be16(p) << 16) | be16(p + 2); }

// PNG: the signature, then the IHDR chunk with width and height.
std::optional<Header> png_header(const unsigned char* p, std::size_t n) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 24 bytes reach the end of the height: signature 8, chunk length 4, "IHDR" 4, width 4, height
  // 4. The length is tested first so that memcmp stays inside the data.
  if (n < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return std::nullopt;
  return Header{"PNG", be32(p + 16), be32(p + 20)};
}

// JPEG: walks the marker segments up to the first start-of-frame, which holds the size.
std::optional<Header> jpeg_header(const unsigned char* p, std::size_t n) {
  if (n < 4 || p[0] != 0xff || p[1] != 0xd8) return std::nullopt;
  std::size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xff) return std::nullopt;
    const unsigned char marker = p[i + 1];
    if (marker == 0xff) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // markers without a length
      i += 2;
      continue;
    }
    const std::uint32_t length = be16(p + i + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) return std::nullopt;
    // 0xc4, 0xc8 and 0xcc lie in the frame range but are not frames: Huffman tables, a reserved
    // code and arithmetic coding settings.
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (i + 9 > n) return std::nullopt;
      // The frame stores its height before its width, after the marker, length and one precision
      // byte.
      return Header{"JPG", be16(p + i + 7), be16(p + i + 5)};
    }
    if (marker == 0xda || marker == 0xd9) return std::nullopt;  // image data before any frame
    // A segment at 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
    i += 2 + length;
  }
  return std::nullopt;
}

std::shared_ptr<const Picture> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

}  // namespace

std::shared_ptr<const Picture> PictureDecoder::decode(std::string_view bytes, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::optional<Header> h = png_header(p, bytes.size());
  if (!h) h = jpeg_header(p, bytes.size());
  if (!h) return fail(error, "not a PNG or JPEG picture");
  // Both limits count: 4096 x 512 just fits the budget, while 4096 x 1024 has allowed sides but
  // twice the pixels.
  const bool in_budget = h->width > 0 && h->height > 0 && h->width <= kMaxSide && h->height <= kMaxSide &&
                         std::uint64_t(h->width) * h->height <= std::uint64_t(kMaxPixels);
  if (!in_budget)
    return fail(error, "picture of " + std::to_string(h->width) + " x " + std::to_string(h->height) +
                           " pixels refused (at most " + std::to_string(kMaxPixels) + " pixels, " +
                           std::to_string(kMaxSide) + " a side)");
  if (bytes.size() > INT_MAX) return fail(error, "picture file too large");
  // SDL_image sets up its PNG and JPEG readers on first use, which is not safe from two threads
  // at once: once, here, for every thread.
  static const int formats = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  (void)formats;

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(error, std::string("cannot read the picture: ") + SDL_GetError());
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, h->type);  // closes rw
  if (!loaded) return fail(error, std::string("damaged ") + h->type + " picture: " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // The conversion made its own surface, so this one is released whether or not it succeeded.
  SDL_FreeSurface(loaded);
  if (!rgba) return fail(error, std::string("cannot convert the picture: ") + SDL_GetError());

  auto out = std::make_shared<Picture>();
  out->width = rgba->w;
  out->height = rgba->h;
  const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
  out->pixels.resize(row * static_cast<std::size_t>(rgba->h));
  const bool locked = SDL_MUSTLOCK(rgba) ? SDL_LockSurface(rgba) == 0 : true;
  if (locked) {
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // A surface row may be padded up to its pitch; copying row by row leaves the padding out.
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(out->pixels.data() + row * static_cast<std::size_t>(y),
                  src + static_cast<std::ptrdiff_t>(y) * rgba->pitch, row);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  if (!locked) return fail(error, "cannot read the decoded pixels");
  return out;
}

}  // namespace gw
