#pragma once
// The UI's pictures as OpenGL textures: assets/textures/<name>.png, decoded by SDL2_image once
// and kept for the run. A picture that is missing or does not decode is said once and drawn as
// its plain colour. Needs the window's GL context, current, for its whole life.

#include <map>
#include <string>
#include <utility>

#include <glm/glm.hpp>

namespace gw {

class SpriteCache {
public:
  struct Sprite {
    unsigned texture = 0;
    glm::vec2 size{0.0f};  // pixels of the picture
  };

  explicit SpriteCache(std::string textures_dir);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Null when there is no such picture. `repeat`: for tiling (its own texture, wrapping).
  const Sprite* get(const std::string& name, bool repeat = false);

private:
  std::string dir_;
  std::map<std::pair<std::string, bool>, Sprite> sprites_;  // texture 0: missing
};

}  // namespace gw
