#include "platform/render/pixel_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/log.hpp"

namespace gw {

glm::u8vec3 PixelBuffer::at(int x, int y) const {
  const std::uint8_t* p =
      &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

void PixelBuffer::flip_rows() {
  const std::ptrdiff_t row = std::ptrdiff_t{width_} * 4;
  for (std::ptrdiff_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba_.begin() + top * row, rgba_.begin() + (top + 1) * row, rgba_.begin() + bottom * row);
}

bool PixelBuffer::save_png(const std::string& path) const {
  if (empty()) {
    log::write("cannot save " + path + ": the picture is empty");
    return false;
  }
  // SDL only reads the pixels here, whatever the constness of its interface.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba_.data()), width_, height_, 32,
                                                      width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    log::write("cannot save " + path + ": " + SDL_GetError());
    return false;
  }
  // The file is closed here, not by SDL_image: a buffered write that fails (a full disk) is
  // only reported when the file is closed, and SDL_image would not say.
  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  bool ok = out && IMG_SavePNG_RW(s, out, 0) == 0;
  std::string why = ok ? "" : SDL_GetError();
  if (out && SDL_RWclose(out) != 0 && ok) {
    ok = false;
    why = SDL_GetError();
  }
  if (!ok) log::write("cannot save " + path + ": " + why);
  SDL_FreeSurface(s);
  return ok;
}

std::optional<PixelBuffer> PixelBuffer::load_png(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return std::nullopt;
  PixelBuffer out(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.data() + std::ptrdiff_t{y} * s->w * 4,
                static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t{y} * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return out;
}

}  // namespace gw
