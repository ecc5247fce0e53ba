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

#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/ui/inspector.hpp"
#include "platform/ui/sprite_cache.hpp"
#include "platform/ui/ui_fonts.hpp"
#include "platform/ui/ui_layout.hpp"

union SDL_Event;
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
