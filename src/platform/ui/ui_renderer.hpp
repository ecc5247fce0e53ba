#pragma once
// Draws the UI over the 3D picture with Dear ImGui draw lists: every element of the UiSystem's
// layout in its order, images (colour, sprite, fill amount, rounded corners, outline, shadow,
// shine) then texts, with buttons looking pressed while held and greyed while they ignore taps;
// then the inspector overlay when F1 has opened it, showing the UiSystem's own engine (never
// another engine that happens to be alive in the process).
//
// As an EngineSystem it must come before the Renderer in the engine's list: at draw_scene it
// opens the ImGui frame and records the UI (no GL drawing yet, so the 3D picture drawn after it
// ends up underneath); components' on_ui_draw may add to ImGui's draw lists in between; at
// present it draws the UI into the back buffer, before the Renderer takes a screenshot and
// shows the frame. One UiRenderer at a time (ImGui's context is the process's).
//
// The UI is drawn into a picture of its own (premultiplied colours over transparency) and only
// where it changed since the last frame: the triangles that moved, changed colour or picture,
// old place and new; anything else that changed (a shape more or less, a rebaked font, a new
// window size) draws it whole. That picture is then laid over the scene once, only over the
// tiles of the screen the UI covers. A HUD standing still thus costs one blended layer over its
// own area, however many shapes, shadows and letters it is made of; the software renderer pays
// per pixel and per triangle for each of those.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/ui/inspector.hpp"
#include "platform/ui/sprite_cache.hpp"
#include "platform/ui/ui_fonts.hpp"
#include "platform/ui/ui_layout.hpp"

union SDL_Event;
struct ImDrawData;
struct ImDrawList;

namespace gw {

class UiSystem;
class Window;

class UiRenderer : public EngineSystem {
public:
  struct FrameStats {
    int images = 0;  // drawn this frame
    int texts = 0;
    bool inspector = false;
    int redrawn_pixels = 0;  // of the UI's own picture, drawn anew this frame (0: the kept one was laid on as it was)
    int laid_pixels = 0;     // of the screen, covered by the UI's picture
  };

  // Needs the window's GL context current. Throws std::runtime_error when ImGui's OpenGL 3
  // backend does not start. Pictures and fonts come from `assets_dir`/textures and /fonts.
  UiRenderer(Window& window, UiSystem& ui, const std::string& assets_dir);
  ~UiRenderer() override;
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void set_inspector_open(bool open) { inspector_open_ = open; }
  bool inspector_open() const { return inspector_open_; }
  Inspector& inspector() { return inspector_; }
  const FrameStats& last_frame() const { return stats_; }
  const UiFonts& fonts() const { return fonts_; }

  void draw_scene() override;
  void present() override;

private:
  void handle_event(const SDL_Event& e);
  void draw_image(ImDrawList& dl, const UiLayout::Element& e);
  void draw_text(ImDrawList& dl, const UiLayout::Element& e);
  // What of the UI's picture must be drawn anew (framebuffer pixels, GL rows: x0, y0, x1, y1;
  // empty when x1 <= x0), from this frame's draw data against the last one's.
  glm::ivec4 changed_area(const ImDrawData& d, glm::ivec2 size);
  void keep(const ImDrawData& d);                    // this frame's draw data, for the next frame to compare with
  void cover(const ImDrawData& d, glm::ivec2 size);  // the quads over the tiles the UI reaches into
  void lay_layer();                                  // the UI's picture laid over them

  // The last frame's draw data, flattened: vertices (position, uv, colour) and indices of
  // every list one after another, and per command what it draws with.
  struct KeptCommand {
    float clip[4];
    unsigned long long texture;
    unsigned vertex_offset, index_offset, elements;
    int list;
  };
  struct {
    std::vector<float> vertices;  // 5 floats a vertex: x, y, u, v, colour's bits
    std::vector<unsigned> indices;
    std::vector<std::size_t> list_vertices, list_indices;  // where each list starts in the two above
    std::vector<KeptCommand> commands;
  } kept_;
  unsigned layer_framebuffer_ = 0, layer_texture_ = 0, layer_program_ = 0, layer_vao_ = 0, layer_vbo_ = 0;
  glm::ivec2 layer_size_{0};
  bool layer_valid_ = false;  // the picture holds what the kept draw data draws
  bool fonts_rebuilt_ = false;
  std::vector<float> tiles_;  // this frame's quads over the covered tiles (clip space, 2 floats a corner)

  Window& window_;
  UiSystem& ui_;
  UiFonts fonts_;
  SpriteCache sprites_;
  Inspector inspector_;
  bool inspector_open_ = false;
  bool frame_open_ = false;
  int listener_ = 0;
  FrameStats stats_;
};

}  // namespace gw
