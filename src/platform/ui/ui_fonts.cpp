/*
 * Bakes the UI's fonts into ImGui's atlas at the pixel sizes the layout asks for. A caller turns a
 * text size into pixels, has the wanted weight and size pairs prepared, then fetches a font for
 * each. Preparing may rebuild the whole atlas, which ends the life of every font pointer handed
 * out earlier, so it belongs before the ImGui frame starts and fonts are fetched after it.
 */
#include "platform/ui/ui_fonts.hpp"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.hpp"

namespace gw {
namespace {

// Latin-1, dashes, quotes, the ellipsis and bullet, the eight arrows and the play triangles: what the
// game's labels use. More glyphs cost atlas space at every baked size.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x2190, 0x2199, 0x25B2, 0x25BC, 0x25C0, 0x25C0, 0};

// A file that cannot be opened gives an empty buffer, which later means no font of that weight.
std::vector<char> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
            : std::vector<char>();
}

}  // namespace

UiFonts::UiFonts(const std::string& fonts_dir)
    : regular_(read(fonts_dir + "/DejaVuSans.ttf")), bold_(read(fonts_dir + "/DejaVuSans-Bold.ttf")) {
  if (!has_files()) log::write("ui: the fonts in " + fonts_dir + " are missing; using ImGui's own font");
}

// Whole pixels let nearby sizes share one baked font: 32 at scale 0.75 gives 24. A size that is
// not finite takes the minimum, as converting it to int is undefined.
int UiFonts::pixels_for(float size, float scale) {
  const float px = std::round(size * scale);
  return std::clamp(std::isfinite(px) ? static_cast<int>(px) : kMinPixels, kMinPixels, kMaxPixels);
}

bool UiFonts::prepare(const std::set<Key>& wanted) {
  bool missing = !built_;
  for (const Key& k : wanted) missing = missing || !fonts_.count(k);
  if (!missing) return false;
  std::set<Key> sizes = wanted;
  // Sizes baked earlier are kept while there is room, so going back to one needs no rebuild. The
  // wanted ones all go in, even beyond the limit.
  for (const auto& [k, f] : fonts_)
    if (sizes.size() < kMaxBaked) sizes.insert(k);
  rebuild(sizes);
  return true;
}

void UiFonts::rebuild(const std::set<Key>& sizes) {
  ImGuiIO& io = ImGui::GetIO();
  const bool had_texture = built_;
  io.Fonts->Clear();
  // Clearing the atlas destroyed these fonts, so the map must not keep their pointers.
  fonts_.clear();
  auto add = [&](bool bold, int px) -> ImFont* {
    std::vector<char>& data = bold ? bold_ : regular_;
    if (data.empty()) return nullptr;
    ImFontConfig cfg;
    // The atlas reads straight from the member buffers and must not free them; they are used again
    // at the next rebuild.
    cfg.FontDataOwnedByAtlas = false;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    return io.Fonts->AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), static_cast<float>(px), &cfg,
                                          kGlyphs);
  };
  // Added first because ImGui takes the atlas's first font as its default.
  inspector_ = add(false, kInspectorPixels);
  if (!inspector_) inspector_ = io.Fonts->AddFontDefault();
  for (const Key& k : sizes)
    if (ImFont* f = add(k.first, k.second)) fonts_[k] = f;
  io.Fonts->Build();
  built_ = true;
  // On the first build the backend has yet to upload anything and does so itself; later its old
  // texture must be replaced by hand.
  if (had_texture) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
}

ImFont* UiFonts::get(bool bold, int pixels) const {
  ImFont* best = nullptr;
  int best_gap = 0;
  for (const auto& [k, f] : fonts_) {
    // The wrong weight costs 1000 px, so weight nearly always beats size: for bold 24, bold 30
    // (gap 6) is chosen over regular 24 (gap 1000).
    const int gap = std::abs(k.second - pixels) + (k.first == bold ? 0 : 1000);
    if (!best || gap < best_gap) {
      best = f;
      best_gap = gap;
    }
  }
  return best ? best : inspector_;
}

}  // namespace gw
