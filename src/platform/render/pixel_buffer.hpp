#pragma once
// A picture in memory: 8-bit RGBA, rows from the top. What a screenshot reads back from the
// screen, and what tests look at.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace gw {

class PixelBuffer {
public:
  PixelBuffer() = default;
  PixelBuffer(int width, int height)
      : width_(width),
        height_(height),
        rgba_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return rgba_.empty(); }
  std::uint8_t* data() { return rgba_.data(); }
  const std::uint8_t* data() const { return rgba_.data(); }

  // The colour at column x, row y (0, 0 is the top-left corner), alpha dropped.
  glm::u8vec3 at(int x, int y) const;
  // Turns the picture upside down: OpenGL reads rows from the bottom.
  void flip_rows();

  bool save_png(const std::string& path) const;  // false, with a log line, when it cannot write
  static std::optional<PixelBuffer> load_png(const std::string& path);

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace gw
