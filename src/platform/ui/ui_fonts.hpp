#pragma once
// The UI's fonts in Dear ImGui's atlas: DejaVu Sans and DejaVu Sans Bold (assets/fonts), each
// baked at exactly the pixel sizes the texts on screen need, so text is crisp at any window
// size instead of a bitmap stretched from one size. A new size (a new scene, a resized window)
// rebakes the atlas before the next frame; the sizes of earlier scenes are kept up to a limit,
// so going back and forth between scenes does not rebake every time.
//
// Needs an ImGui context with the OpenGL 3 backend initialised. Call prepare() outside an ImGui
// frame: the atlas is locked while a frame is open.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ImFont;

namespace gw {

class UiFonts {
public:
  using Key = std::pair<bool, int>;  // bold, pixels
  static constexpr int kMinPixels = 6;
  static constexpr int kMaxPixels = 220;
  static constexpr std::size_t kMaxBaked = 40;  // sizes kept before the unused ones are dropped
  static constexpr int kInspectorPixels = 15;

  // Without the font files, ImGui's built-in font stands in for every size (a log line says so).
  explicit UiFonts(const std::string& fonts_dir);

  // The pixel size a text of `size` reference px is drawn at on a canvas of `scale`.
  static int pixels_for(float size, float scale);

  // Bakes what is missing of `wanted` (and the inspector's font); true when the atlas was rebuilt.
  bool prepare(const std::set<Key>& wanted);
  ImFont* get(bool bold, int pixels) const;  // the baked size nearest to `pixels`
  ImFont* inspector() const { return inspector_; }
  std::size_t baked() const { return fonts_.size(); }
  bool has_files() const { return !regular_.empty() && !bold_.empty(); }

private:
  void rebuild(const std::set<Key>& sizes);

  std::vector<char> regular_, bold_;  // the font files, owned here (the atlas only borrows them)
  std::map<Key, ImFont*> fonts_;
  ImFont* inspector_ = nullptr;
  bool built_ = false;
};

}  // namespace gw
