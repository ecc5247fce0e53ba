#pragma once
// Decoded pictures by name, for the UI: an Image whose `sprite` is a name held here shows that
// picture instead of a texture file. Downloaded promotion pictures are held under
// "promo:<address>" (see picture_name_for_url); the renderer looks a sprite up here first and
// uploads the pixels as a texture the first time it meets a picture.
//
// Small on purpose: at most kCapacity pictures and kBudgetBytes of pixels; putting one more
// drops the ones put longest ago until both hold (an Image naming a dropped picture draws as
// its plain colour). The newest picture always stays. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/picture/picture.hpp"

namespace gw {

class PictureRegistry {
public:
  static constexpr std::size_t kCapacity = 16;
  // Four pictures of the decoder's largest size, or all sixteen at a promotion's 512 x 512.
  static constexpr std::size_t kBudgetBytes = 32u << 20;

  // Stores (or replaces) the picture under `name`. A null picture removes the name.
  static void put(const std::string& name, std::shared_ptr<const Picture> picture);
  static std::shared_ptr<const Picture> find(std::string_view name);
  static void remove(std::string_view name);
  static void clear();
  static std::size_t size();
  static std::size_t bytes();  // the pixels held

  // The name a downloaded picture is held under: "promo:" followed by its address.
  static std::string picture_name_for_url(std::string_view url);
};

}  // namespace gw
