/*
 * Looks a picture up by name and wrap mode, and on the first request uploads it from the run-time
 * registry or else from a PNG file. The entry is stored before the file is tried, so a failure is
 * remembered as texture 0 and is neither retried nor logged again. The map owns the textures, and
 * the destructor deletes them.
 */
#include "platform/ui/sprite_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include "platform/render/gl.hpp"

#include "platform/core/log.hpp"
#include "platform/picture/picture_registry.hpp"

namespace gw {

SpriteCache::SpriteCache(std::string textures_dir) : dir_(std::move(textures_dir)) {}

SpriteCache::~SpriteCache() {
  for (auto& [key, s] : sprites_)
    if (s.texture) glDeleteTextures(1, &s.texture);
}

namespace {

// Uploads RGBA rows (top to bottom, `row_pixels` apart) as the sprite's texture.
void upload(SpriteCache::Sprite& s, const void* pixels, int w, int h, int row_pixels, bool repeat) {
  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The row length is in pixels and lets GL skip padding at the end of rows. It is global GL
  // state, so it goes back to 0 below, or later uploads would read their rows with this stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_pixels);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Mipmaps: icons are drawn well below their picture's size on small screens.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);
  s.size = {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

// The returned pointer stays good while the cache lives, since map entries do not move when others
// are added.
const SpriteCache::Sprite* SpriteCache::get(const std::string& name, bool repeat) {
  if (name.empty()) return nullptr;
  // Wrapping is a property of the texture, so a picture used both tiled and plain is uploaded
  // twice.
  const auto key = std::make_pair(name, repeat);
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second.texture ? &it->second : nullptr;
  // A picture decoded at run time (a promotion's picture) is drawn under its registered name.
  if (const auto picture = PictureRegistry::find(name)) {
    Sprite& s = sprites_[key];
    upload(s, picture->pixels.data(), picture->width, picture->height, picture->width, repeat);
    return &s;
  }
  Sprite& s = sprites_[key];
  // Only a plain name may become part of the path. Registered pictures were handled above and are
  // not held to this.
  if (name.find("..") != std::string::npos || name.find('/') != std::string::npos) {
    log::write("ui: \"" + name + "\" is not a picture name");
    return nullptr;
  }
  const std::string path = dir_ + "/" + name + ".png";
  SDL_Surface* loaded = IMG_Load(path.c_str());
  // RGBA32 means bytes in the order R, G, B, A on every platform, which is what the upload tells
  // GL.
  SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  if (!rgba) {
    log::write("ui: the picture " + path + " cannot be read (" + IMG_GetError() + "); drawing its colour");
    return nullptr;
  }
  // SDL's pitch is in bytes and a pixel takes four: a pitch of 400 is 100 pixels.
  upload(s, rgba->pixels, rgba->w, rgba->h, rgba->pitch / 4, repeat);
  SDL_FreeSurface(rgba);
  return &s;
}

}  // namespace gw
