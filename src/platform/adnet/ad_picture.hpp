#pragma once
// A picture asset of a native ad: the texture the UI draws and the colour it is tinted with.
// The test-mode pictures name the "adnet/test_ad" textures, which read TEST AD.

#include <string>

#include <glm/glm.hpp>

namespace gw::adnet {

struct AdPicture {
  std::string sprite;  // texture name under assets/textures; empty: no picture
  glm::vec3 color{1.0f};

  bool empty() const { return sprite.empty(); }
  bool operator==(const AdPicture&) const = default;
};

}  // namespace gw::adnet
