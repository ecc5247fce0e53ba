/*
 * Draws the scene's UI through Dear ImGui in two halves: draw_scene turns the layout's elements
 * into ImGui draw lists, and present puts them on the screen. To save fill work, present keeps the
 * UI as a picture of its own, redraws only the box of pixels that differs from the last presented
 * frame, and blends just the tiles the UI touches over the scene. The kept copy of the draw lists,
 * layer_valid_ and fonts_rebuilt_ decide together how much is redrawn. Call draw_scene before
 * present; an element's position, alpha and pressed or dimmed state arrive already worked out by
 * UiLayout.
 */
#include "platform/ui/ui_renderer.hpp"

#include <SDL.h>
#include "platform/render/gl.hpp"
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <stdexcept>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

// Channels are clamped, then rounded to the nearest byte by adding a half before the cast cuts it:
// 0.5 gives 128, and 1.0 gives 255.
ImU32 rgba(glm::vec3 c, float a) {
  const glm::vec3 v = glm::clamp(c, 0.0f, 1.0f);
  return IM_COL32(static_cast<int>(v.r * 255.0f + 0.5f), static_cast<int>(v.g * 255.0f + 0.5f),
                  static_cast<int>(v.b * 255.0f + 0.5f), static_cast<int>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f));
}

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

// How a button that ignores taps looks: most of its colour gone to grey, a little see-through.
glm::vec3 greyed(glm::vec3 c) {
  // The perceived brightness, so that colours of different hue keep their contrast against each
  // other once they are grey.
  const float luma = glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
  // The grey runs from 0.05 to 0.90 and takes 85% of the result, so white comes out at 0.915 and
  // black at about 0.04: neither end stays at full strength.
  return glm::mix(c, glm::vec3(0.05f + 0.85f * luma), 0.85f);
}

constexpr float kLineSpacing = 1.12f;  // line height as a multiple of the font size

// The UI's picture is laid over the screen in tiles of this many pixels, those the UI touches.
constexpr int kTile = 16;

// The UI's picture over the scene: its colours are premultiplied, so it is added to what the
// scene leaves showing through.
constexpr const char* kLayerVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
out vec2 v_uv;
void main() {
  v_uv = a_position * 0.5 + 0.5;
  gl_Position = vec4(a_position, 0.0, 1.0);
}
)";
// The picture has the window's own pixel size, so this copies texel for pixel; the blend in
// lay_layer does the rest.
constexpr const char* kLayerFragment = R"(#version 330 core
precision highp float;
uniform sampler2D u_layer;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(u_layer, v_uv); }
)";

// A vertex as ImGui hands it over: position, texture coordinates, colour (4 bytes).
constexpr std::size_t kVertexFloats = 5;
// Two floats of position, two of texture coordinates and four colour bytes make 20 bytes. With
// another vertex layout the strides in changed_area, keep and cover would read the wrong data.
static_assert(sizeof(ImDrawVert) == kVertexFloats * sizeof(float), "ImGui's vertices are read as 5 floats");

// The smallest box of pixels round a triangle's corners (x0, y0, x1, y1 in framebuffer pixels,
// rows from the top), one pixel wider all round for the edges' smoothing.
glm::ivec4 pixel_box(const float* a, const float* b, const float* c, glm::vec2 origin, glm::vec2 scale) {
  // ImGui's positions are in display units; taking off the origin and multiplying by the scale
  // gives framebuffer pixels.
  const float x0 = std::min({a[0], b[0], c[0]}), x1 = std::max({a[0], b[0], c[0]});
  const float y0 = std::min({a[1], b[1], c[1]}), y1 = std::max({a[1], b[1], c[1]});
  // The far sides are exclusive. With origin 0 and scale 2, x from 10.2 to 20.5 becomes 19 to 42.
  // The box may reach outside the framebuffer, so callers cut it to size.
  return {static_cast<int>(std::floor((x0 - origin.x) * scale.x)) - 1,
          static_cast<int>(std::floor((y0 - origin.y) * scale.y)) - 1,
          static_cast<int>(std::ceil((x1 - origin.x) * scale.x)) + 1,
          static_cast<int>(std::ceil((y1 - origin.y) * scale.y)) + 1};
}

// A box without width counts as empty and adds nothing, which lets changed_area start from all
// zeros without dragging the top-left corner into the result.
glm::ivec4 unite(const glm::ivec4& a, const glm::ivec4& b) {
  if (a.z <= a.x) return b;
  if (b.z <= b.x) return a;
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

}  // namespace

// Needs the window's OpenGL context to be current, as both the ImGui backends and the objects made
// here belong to it. The steps build on each other: context, backends, font atlas, device objects,
// then the layer's own program and buffers.
UiRenderer::UiRenderer(Window& window, UiSystem& ui, const std::string& assets_dir)
    : window_(window), ui_(ui), fonts_(assets_dir + "/fonts"), sprites_(assets_dir + "/textures") {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the overlay's window places are not worth a file in the player's folder
  io.LogFilename = nullptr;
  // Keeps the SDL backend from setting the mouse cursor, which stays under the game's control.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdl_window(), SDL_GL_GetCurrentContext()) ||
      !ImGui_ImplOpenGL3_Init(gl::kImGuiGlslVersion)) {
    ImGui::DestroyContext();
    throw std::runtime_error("Dear ImGui's OpenGL 3 backend did not start");
  }
  fonts_.prepare({});
  ImGui_ImplOpenGL3_CreateDeviceObjects();  // now, so the font texture is made once, from this atlas
  layer_program_ = gl::link_program(kLayerVertex, kLayerFragment, "ui");
  // A constructor that throws gets no destructor call, so what was started is shut down here by
  // hand, in the reverse order.
  if (!layer_program_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    throw std::runtime_error("the UI's shader did not build");
  }
  glGenVertexArrays(1, &layer_vao_);
  glGenBuffers(1, &layer_vbo_);
  glBindVertexArray(layer_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, layer_vbo_);
  // One attribute of two packed floats, matching the corners that cover writes to tiles_; the
  // buffer gets its data in lay_layer.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // The listener holds this object's address, so it must be removed before the object goes; the
  // destructor does that first.
  listener_ = window.add_event_listener([this](const SDL_Event& e) { handle_event(e); });
}

// The listener goes first so that no event reaches ImGui while it is being taken down. An open
// frame is ended, and the GL objects and backends go before the ImGui context they rely on. The
// OpenGL context must still be current.
UiRenderer::~UiRenderer() {
  window_.remove_event_listener(listener_);
  if (frame_open_) ImGui::EndFrame();
  if (layer_framebuffer_) glDeleteFramebuffers(1, &layer_framebuffer_);
  if (layer_texture_) glDeleteTextures(1, &layer_texture_);
  glDeleteBuffers(1, &layer_vbo_);
  glDeleteVertexArrays(1, &layer_vao_);
  glDeleteProgram(layer_program_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// ImGui sees the event first, whether or not the inspector is open. Key repeats are ignored for
// F1, or holding it would flip the inspector back and forth; the change shows at the next
// draw_scene.
void UiRenderer::handle_event(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) inspector_open_ = !inspector_open_;
}

// Records the frame without putting anything on the screen; present does that. A frame left open
// has to be closed first, because the font atlas cannot be rebuilt during one and ImGui cannot
// start a second.
void UiRenderer::draw_scene() {
  if (frame_open_) {  // the last frame was never presented
    ImGui::EndFrame();
    frame_open_ = false;
  }
  stats_ = {};
  inspector_.log_lines();  // keeps the log pane's lines trimmed whether it is shown or not
  const std::vector<UiLayout::Element> ui = ui_.layout();

  // Sizes come from the same pixels_for call that draw_text makes, so each non-empty text later
  // asks for a size that was requested here. This has to happen before NewFrame locks the atlas.
  std::set<UiFonts::Key> sizes;
  for (const auto& e : ui)
    if (e.text && !e.text->text.empty()) sizes.insert({e.text->bold, UiFonts::pixels_for(e.text->size, e.scale)});
  // prepare stands on the left so that it runs even when the flag is already set. The flag stays
  // set across frames that were not presented, until present has redrawn with the new atlas.
  fonts_rebuilt_ = fonts_.prepare(sizes) || fonts_rebuilt_;

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  frame_open_ = true;
  // The background list lies behind ImGui's windows, so the inspector covers the game's UI.
  // Elements come in drawing order, and an object's text goes over its own image.
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  for (const auto& e : ui) {
    if (e.image) draw_image(dl, e);
    if (e.text) draw_text(dl, e);
  }
  if (inspector_open_) {
    ImGui::PushFont(fonts_.inspector());
    inspector_.draw(ui_.engine());
    ImGui::PopFont();
    stats_.inspector = true;
  }
  // Worked out anew each frame, so closing the inspector gives the mouse back to the game's UI.
  ui_.set_mouse_blocked(inspector_open_ && ImGui::GetIO().WantCaptureMouse);
}

// Finishes the frame that draw_scene opened and shows it; without one it does nothing. The scene
// must already be in the default framebuffer, since the UI is blended over it.
void UiRenderer::present() {
  if (!frame_open_) return;
  // Cleared before the early returns: Render ends the ImGui frame, and draw_scene or the
  // destructor must not end it a second time.
  frame_open_ = false;
  ImGui::Render();
  ImDrawData& d = *ImGui::GetDrawData();
  const glm::ivec2 size = window_.drawable_size();
  // A window with no pixels leaves the kept frame and fonts_rebuilt_ as they are, so a font
  // rebuild is still noticed at the next frame that can be shown.
  if (size.x <= 0 || size.y <= 0) return;
  if (layer_size_ != size) {
    // The UI's own picture, as large as the window's.
    if (layer_framebuffer_) glDeleteFramebuffers(1, &layer_framebuffer_);
    if (layer_texture_) glDeleteTextures(1, &layer_texture_);
    layer_texture_ = gl::picture_texture(size.x, size.y);
    glGenFramebuffers(1, &layer_framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, layer_framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_texture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::write("ui: the driver refuses a picture of " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                 " for the UI: drawing it straight onto the screen");
      // With both names at zero, frames take the direct path below. The size is still noted
      // afterwards, so the driver is asked again, and the log written, only when the window's size
      // changes.
      glDeleteFramebuffers(1, &layer_framebuffer_);
      glDeleteTextures(1, &layer_texture_);
      layer_framebuffer_ = layer_texture_ = 0;
    }
    layer_size_ = size;
    layer_valid_ = false;
  }
  if (!layer_framebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    ImGui_ImplOpenGL3_RenderDrawData(&d);
    return;
  }

  // The order matters: changed_area compares with the previous frame, so it runs before keep
  // overwrites that. keep and cover need the commands' own clip rectangles, so both run before
  // those are narrowed below; otherwise the next comparison would find different clips and redraw
  // everything.
  const glm::ivec4 area = changed_area(d, size);
  keep(d);
  cover(d, size);
  fonts_rebuilt_ = false;
  if (area.z > area.x && area.w > area.y) {
    // Only the changed part: cleared, then every command drawn clipped to it.
    glBindFramebuffer(GL_FRAMEBUFFER, layer_framebuffer_);
    glViewport(0, 0, size.x, size.y);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom and the area from the top: in a window 720 high, rows 100
    // to 150 give a scissor at 570 with height 50.
    glScissor(area.x, size.y - area.w, area.z - area.x, area.w - area.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // This scissor confines only the clear, as ImGui's backend sets its own for each command. The
    // area is therefore turned back into display units, at scale 2 pixel 200 becoming 100, and cut
    // into each command's clip rectangle.
    const glm::vec2 origin(d.DisplayPos.x, d.DisplayPos.y), scale(d.FramebufferScale.x, d.FramebufferScale.y);
    const glm::vec4 clip(glm::vec2(area.x, area.y) / scale + origin, glm::vec2(area.z, area.w) / scale + origin);
    for (int l = 0; l < d.CmdListsCount; ++l)
      for (ImDrawCmd& c : d.CmdLists[l]->CmdBuffer)
        c.ClipRect = ImVec4(std::max(c.ClipRect.x, clip.x), std::max(c.ClipRect.y, clip.y),
                            std::min(c.ClipRect.z, clip.z), std::min(c.ClipRect.w, clip.w));
    ImGui_ImplOpenGL3_RenderDrawData(&d);
    stats_.redrawn_pixels = (area.z - area.x) * (area.w - area.y);
    layer_valid_ = true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  // The scissor test may still be on from the redraw, and would cut the tiles down to the changed
  // area.
  glDisable(GL_SCISSOR_TEST);
  lay_layer();
}

// Returns the box of pixels to redraw, far sides exclusive: the whole window when the structure of
// the draw lists differs, an empty box when nothing does. The first pass compares counts, indices
// and commands, the second only vertices.
glm::ivec4 UiRenderer::changed_area(const ImDrawData& d, glm::ivec2 size) {
  const glm::ivec4 none(0), whole(0, 0, size.x, size.y);
  const glm::vec2 origin(d.DisplayPos.x, d.DisplayPos.y), scale(d.FramebufferScale.x, d.FramebufferScale.y);
  // Anything but vertices that moved or changed colour or picture draws it all anew.
  bool same =
      layer_valid_ && !fonts_rebuilt_ && static_cast<std::size_t>(d.CmdListsCount) == kept_.list_vertices.size();
  // Runs on across the lists, because kept_.commands holds the commands of all lists in one row.
  std::size_t command = 0;
  for (int l = 0; same && l < d.CmdListsCount; ++l) {
    const ImDrawList& list = *d.CmdLists[l];
    const std::size_t vertices = static_cast<std::size_t>(list.VtxBuffer.Size);
    const std::size_t indices = static_cast<std::size_t>(list.IdxBuffer.Size);
    const std::size_t v0 = kept_.list_vertices[static_cast<std::size_t>(l)];
    const std::size_t i0 = kept_.list_indices[static_cast<std::size_t>(l)];
    // A list ends where the next one starts, or at the end of the store for the last. Lists of 100
    // and 40 vertices have starts 0 and 100, so the second runs from 100 to 140.
    const std::size_t v1 = static_cast<std::size_t>(l) + 1 < kept_.list_vertices.size()
                               ? kept_.list_vertices[static_cast<std::size_t>(l) + 1]
                               : kept_.vertices.size() / kVertexFloats;
    const std::size_t i1 = static_cast<std::size_t>(l) + 1 < kept_.list_indices.size()
                               ? kept_.list_indices[static_cast<std::size_t>(l) + 1]
                               : kept_.indices.size();
    // Equal counts are also what keeps the index comparison here and the vertex comparison in the
    // second pass inside the kept arrays.
    same = v1 - v0 == vertices && i1 - i0 == indices;
    for (std::size_t i = 0; same && i < indices; ++i)
      same = kept_.indices[i0 + i] == list.IdxBuffer[static_cast<int>(i)];
    for (const ImDrawCmd& c : list.CmdBuffer) {
      if (!same) break;
      // A user callback may draw anything, so its effect cannot be compared and the whole picture
      // is redrawn.
      if (command >= kept_.commands.size() || c.UserCallback) {
        same = false;
        break;
      }
      const KeptCommand& k = kept_.commands[command++];
      // Textures are compared by id alone; a rebuilt font atlas is reported through fonts_rebuilt_
      // instead.
      same = k.list == l && k.texture == reinterpret_cast<std::uintptr_t>(c.TextureId) &&
             k.vertex_offset == c.VtxOffset && k.index_offset == c.IdxOffset && k.elements == c.ElemCount &&
             k.clip[0] == c.ClipRect.x && k.clip[1] == c.ClipRect.y && k.clip[2] == c.ClipRect.z &&
             k.clip[3] == c.ClipRect.w;
    }
  }
  // Catches a frame with fewer commands than the kept one, which the loop above would pass.
  same = same && command == kept_.commands.size();
  if (!same) return whole;
  // The same shapes: what changed is the triangles with a vertex that changed, where they were
  // and where they are.
  glm::ivec4 area = none;
  for (int l = 0; l < d.CmdListsCount; ++l) {
    const ImDrawList& list = *d.CmdLists[l];
    const float* now = reinterpret_cast<const float*>(list.VtxBuffer.Data);
    const float* was = kept_.vertices.data() + kept_.list_vertices[static_cast<std::size_t>(l)] * kVertexFloats;
    const std::size_t vertices = static_cast<std::size_t>(list.VtxBuffer.Size);
    std::vector<char> changed(vertices, 0);
    bool any = false;
    // Compared as bytes, not as floats: the fifth float is really the colour, and opaque white
    // read that way is a NaN, which never equals itself.
    for (std::size_t v = 0; v < vertices; ++v)
      if (std::memcmp(now + v * kVertexFloats, was + v * kVertexFloats, kVertexFloats * sizeof(float)) != 0)
        changed[v] = 1, any = true;
    if (!any) continue;
    for (const ImDrawCmd& c : list.CmdBuffer)
      for (unsigned t = 0; t + 2 < c.ElemCount; t += 3) {
        std::size_t corner[3];
        bool hit = false;
        for (unsigned k = 0; k < 3; ++k) {
          // Indices count from the command's vertex offset: index 4 with offset 100 is vertex 104
          // of the list.
          corner[k] = c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + t + k)];
          hit = hit || (corner[k] < vertices && changed[corner[k]]);
        }
        if (!hit || corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices) continue;
        const auto at = [](const float* base, std::size_t v) { return base + v * kVertexFloats; };
        // Both places count: the new one has to be drawn and the old one cleared, or a moved
        // element would leave its former picture behind.
        area = unite(area, pixel_box(at(now, corner[0]), at(now, corner[1]), at(now, corner[2]), origin, scale));
        area = unite(area, pixel_box(at(was, corner[0]), at(was, corner[1]), at(was, corner[2]), origin, scale));
      }
  }
  if (area.z <= area.x) return none;
  // A change wholly off screen can come out with its sides crossed over; present takes that for
  // empty too.
  return {std::max(area.x, 0), std::max(area.y, 0), std::min(area.z, size.x), std::min(area.w, size.y)};
}

// Copies the frame into flat arrays, since ImGui reuses its own buffers for the next one. Clearing
// keeps the vectors' memory, so a steady UI does not allocate anew each frame.
void UiRenderer::keep(const ImDrawData& d) {
  kept_.vertices.clear();
  kept_.indices.clear();
  kept_.list_vertices.clear();
  kept_.list_indices.clear();
  kept_.commands.clear();
  for (int l = 0; l < d.CmdListsCount; ++l) {
    const ImDrawList& list = *d.CmdLists[l];
    // The starts are noted before this list's data is added, as changed_area expects them.
    kept_.list_vertices.push_back(kept_.vertices.size() / kVertexFloats);
    kept_.list_indices.push_back(kept_.indices.size());
    const float* v = reinterpret_cast<const float*>(list.VtxBuffer.Data);
    kept_.vertices.insert(kept_.vertices.end(), v, v + static_cast<std::size_t>(list.VtxBuffer.Size) * kVertexFloats);
    kept_.indices.insert(kept_.indices.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
    for (const ImDrawCmd& c : list.CmdBuffer)
      kept_.commands.push_back({{c.ClipRect.x, c.ClipRect.y, c.ClipRect.z, c.ClipRect.w},
                                reinterpret_cast<std::uintptr_t>(c.TextureId),
                                c.VtxOffset,
                                c.IdxOffset,
                                c.ElemCount,
                                l});
  }
}

void UiRenderer::cover(const ImDrawData& d, glm::ivec2 size) {
  // The tiles any triangle of the UI reaches into (within its clip), as runs along each row.
  const int columns = (size.x + kTile - 1) / kTile, rows = (size.y + kTile - 1) / kTile;
  // One flag per tile, row by row. Counts are rounded up, so a width of 1000 has 63 columns, the
  // last only partly on screen.
  std::vector<char> covered(static_cast<std::size_t>(columns * rows), 0);
  const glm::vec2 origin(d.DisplayPos.x, d.DisplayPos.y), scale(d.FramebufferScale.x, d.FramebufferScale.y);
  for (int l = 0; l < d.CmdListsCount; ++l) {
    const ImDrawList& list = *d.CmdLists[l];
    const float* v = reinterpret_cast<const float*>(list.VtxBuffer.Data);
    const std::size_t vertices = static_cast<std::size_t>(list.VtxBuffer.Size);
    for (const ImDrawCmd& c : list.CmdBuffer)
      for (unsigned t = 0; t + 2 < c.ElemCount; t += 3) {
        std::size_t corner[3];
        for (unsigned k = 0; k < 3; ++k)
          corner[k] = c.VtxOffset + list.IdxBuffer[static_cast<int>(c.IdxOffset + t + k)];
        if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices) continue;
        glm::ivec4 b = pixel_box(v + corner[0] * kVertexFloats, v + corner[1] * kVertexFloats,
                                 v + corner[2] * kVertexFloats, origin, scale);
        // One is added to the far sides because the cast cuts fractions off: a clip ending at
        // 100.5 gives 101, which keeps the half-covered pixel.
        const glm::ivec4 clip((c.ClipRect.x - origin.x) * scale.x, (c.ClipRect.y - origin.y) * scale.y,
                              (c.ClipRect.z - origin.x) * scale.x + 1.0f, (c.ClipRect.w - origin.y) * scale.y + 1.0f);
        // What is left lies inside the triangle's box, the clip and the framebuffer, so the tile
        // numbers below stay within the grid.
        b = {std::max({b.x, clip.x, 0}), std::max({b.y, clip.y, 0}), std::min({b.z, clip.z, size.x}),
             std::min({b.w, clip.w, size.y})};
        if (b.z <= b.x || b.w <= b.y) continue;
        // The far side is exclusive, hence the minus one: a box ending at pixel 32 ends in tile 1,
        // not tile 2.
        for (int ty = b.y / kTile; ty <= (b.w - 1) / kTile; ++ty)
          for (int tx = b.x / kTile; tx <= (b.z - 1) / kTile; ++tx)
            covered[static_cast<std::size_t>(ty * columns + tx)] = 1;
      }
  }
  tiles_.clear();
  int laid = 0;
  // Pixels to OpenGL's -1 to 1, cut at the window's edge: at width 1000 the last column would end
  // at 1008 and ends at 1000, which is 1.0.
  const auto ndc_x = [&](int px) {
    return 2.0f * static_cast<float>(std::min(px, size.x)) / static_cast<float>(size.x) - 1.0f;
  };
  // Rows count downwards and OpenGL's y upwards, so row 0 is 1.0 and the bottom is -1.0.
  const auto ndc_y = [&](int row) {
    return 1.0f - 2.0f * static_cast<float>(std::min(row, size.y)) / static_cast<float>(size.y);
  };
  for (int ty = 0; ty < rows; ++ty)
    for (int tx = 0; tx < columns;) {
      if (!covered[static_cast<std::size_t>(ty * columns + tx)]) {
        ++tx;
        continue;
      }
      // Neighbouring covered tiles become one quad: tiles 3 to 5 span pixels 48 to 96. Quads never
      // overlap, which matters because a pixel laid twice would have the UI blended over itself.
      int end = tx;
      while (end < columns && covered[static_cast<std::size_t>(ty * columns + end)]) ++end;
      const float x0 = ndc_x(tx * kTile), x1 = ndc_x(end * kTile), y0 = ndc_y(ty * kTile), y1 = ndc_y((ty + 1) * kTile);
      tiles_.insert(tiles_.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
      laid += (std::min(end * kTile, size.x) - tx * kTile) * (std::min((ty + 1) * kTile, size.y) - ty * kTile);
      tx = end;
    }
  stats_.laid_pixels = laid;
}

// Draws into whichever framebuffer and viewport are bound, so present binds the screen first. It
// changes blending, depth and culling state without restoring what was set before.
void UiRenderer::lay_layer() {
  if (tiles_.empty() || !layer_valid_) return;
  glUseProgram(layer_program_);
  glUniform1i(glGetUniformLocation(layer_program_, "u_layer"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layer_texture_);
  glDisable(GL_DEPTH_TEST);
  // With y turned over, the quads' corners run clockwise, which OpenGL by default takes for a back
  // face; culling would drop them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The layer's colour already holds its alpha, so it is added whole: 0.25 at alpha 0.5 over a
  // scene of 0.8 gives 0.25 + 0.4 = 0.65.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(layer_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, layer_vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tiles_.size() * sizeof(float)), tiles_.data(), GL_STREAM_DRAW);
  // Two floats make a vertex, so each run of tiles is six vertices.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tiles_.size() / 2));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glUseProgram(0);
}

// Paints from back to front: shadow, body, shine, outline. Lengths given in reference pixels are
// multiplied by the element's scale; the rectangle is in screen units already.
void UiRenderer::draw_image(ImDrawList& dl, const UiLayout::Element& e) {
  const Image& im_ = *e.image;
  float alpha = im_.alpha * e.alpha;
  glm::vec3 color = im_.color;
  if (e.dimmed) {
    color = greyed(color);
    alpha *= 0.92f;
  }
  if (e.pressed) color *= 0.82f;
  // About half a step of an 8-bit alpha, below which nothing would show.
  if (alpha <= 0.002f) return;
  const float s = e.scale;
  const UiRect r = e.rect;
  const glm::vec2 size = r.size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  // At most half the shorter side: a corner radius of 30 on a 200 by 40 rectangle becomes 20,
  // giving round ends.
  const float radius = std::min(std::max(im_.corner_radius, 0.0f) * s, std::min(size.x, size.y) * 0.5f);
  const ImDrawFlags corners = radius > 0.0f ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersNone;
  ++stats_.images;

  const SpriteCache::Sprite* sp = sprites_.get(im_.sprite, im_.tiled);
  const float fill = std::clamp(im_.fill_amount, 0.0f, 1.0f);
  // Where the picture goes: the rectangle, or the part of it that keeps the sprite's proportions.
  UiRect at = r;
  // In a 200 by 100 rectangle a square sprite becomes 100 by 100, centred with 50 free on either
  // side.
  if (sp && im_.preserve_aspect && !im_.tiled && sp->size.y > 0.0f) {
    const float aspect = sp->size.x / sp->size.y;
    glm::vec2 fit = size;
    if (fit.x / fit.y > aspect) fit.x = fit.y * aspect;
    else fit.y = fit.x / aspect;
    at.min = r.center() - fit * 0.5f;
    at.max = at.min + fit;
  }
  // A covering sprite shows the middle part of itself that has the rectangle's proportions.
  glm::vec2 uv0(0.0f), uv_span(1.0f);
  // For the same rectangle and square sprite, uv_span.y becomes 0.5 and uv0.y 0.25: the middle
  // half of the sprite's height at full width.
  if (sp && im_.cover && !im_.tiled && sp->size.x > 0.0f && sp->size.y > 0.0f) {
    const float want = size.x / size.y, have = sp->size.x / sp->size.y;
    if (have > want) uv_span.x = want / have;
    else uv_span.y = have / want;
    uv0 = (glm::vec2(1.0f) - uv_span) * 0.5f;
  }
  const auto tex = sp ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(sp->texture)) : ImTextureID{};

  // A pressed element has no shadow because UiLayout::build has already moved it down by the
  // shadow's depth, onto the place where the shadow was.
  if (im_.shadow > 0.0f && !e.pressed) {
    // A sprite casts its own shape; a plain image its rectangle.
    const glm::vec2 drop(0.0f, im_.shadow * s);
    const ImU32 shade = rgba(glm::vec3(0.0f), 0.38f * alpha);
    if (sp && !im_.tiled)
      dl.AddImageRounded(tex, im(at.min + drop), im(at.max + drop), ImVec2(0, 0), ImVec2(1, 1), shade, radius, corners);
    else dl.AddRectFilled(im(r.min + drop), im(r.max + drop), shade, radius, corners);
  }

  UiRect body = sp ? at : r;
  // The fill cuts from the right, so a bar grows from its left edge.
  body.max.x = body.min.x + (body.max.x - body.min.x) * fill;
  if (body.max.x - body.min.x > 0.5f) {
    const float body_radius = std::min(radius, (body.max.x - body.min.x) * 0.5f);
    if (sp) {
      // Tiled coordinates count repeats: a 32-pixel sprite at scale 2 spans 64 units, so a body of
      // 160 gets 2.5 of them, and the floor of 1 avoids dividing by zero. Otherwise the fill
      // shortens the coordinates along with the body, so the picture is cut off rather than
      // squeezed.
      const glm::vec2 uv1 = im_.tiled ? (body.max - body.min) / glm::max(sp->size * s, glm::vec2(1.0f))
                                      : uv0 + uv_span * glm::vec2(fill, 1.0f);
      dl.AddImageRounded(tex, im(body.min), im(body.max), im(im_.tiled ? glm::vec2(0.0f) : uv0), im(uv1),
                         rgba(color, alpha), body_radius, corners);
    } else {
      dl.AddRectFilled(im(body.min), im(body.max), rgba(color, alpha), body_radius, corners);
    }
    if (im_.shine > 0.0f) {
      // The lower right corner of the body's upper half; the shine is a white veil over that half,
      // at most 30% strong.
      const glm::vec2 mid(body.max.x, body.min.y + (body.max.y - body.min.y) * 0.5f);
      dl.AddRectFilled(im(body.min), im(mid), rgba(glm::vec3(1.0f), std::min(im_.shine, 1.0f) * 0.3f * alpha),
                       body_radius, radius > 0.0f ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersNone);
    }
  }
  // Goes round the full rectangle, not the filled part, so a half-empty bar still shows its whole
  // length.
  if (im_.outline_width > 0.0f) {
    const float w = im_.outline_width * s;
    const glm::vec2 inset(w * 0.5f);  // the line inside the rectangle, not half outside it
    dl.AddRect(im(r.min + inset), im(r.max - inset),
               rgba(e.dimmed ? greyed(im_.outline_color) : im_.outline_color, alpha), std::max(0.0f, radius - w * 0.5f),
               corners, w);
  }
}

void UiRenderer::draw_text(ImDrawList& dl, const UiLayout::Element& e) {
  const Text& t = *e.text;
  if (t.text.empty()) return;
  float alpha = e.alpha * (e.dimmed ? 0.55f : 1.0f);
  if (alpha <= 0.002f) return;
  // The same key that draw_scene requested, so the lookup normally finds the exact size; the scale
  // below covers a font of another size.
  const int px = UiFonts::pixels_for(t.size, e.scale);
  ImFont* font = fonts_.get(t.bold, px);
  if (!font) return;
  ++stats_.texts;
  const float size = static_cast<float>(px);
  const float scale = size / font->FontSize;
  const UiRect r = e.rect;
  const float width = std::max(1.0f, r.size().x);

  // Lines: the text's own, each wrapped at the rectangle's width.
  std::vector<std::pair<const char*, const char*>> lines;
  const char* p = t.text.c_str();
  const char* end = p + t.text.size();
  // Takes one newline-ended piece per turn. The inner loop runs at least once, so an empty piece
  // still makes a line: "a", two newlines and "b" give three lines.
  for (;;) {
    const char* nl = std::find(p, end, '\n');
    const char* at = p;
    do {
      const char* brk = t.wrap ? font->CalcWordWrapPositionA(scale, at, nl, width) : nl;
      if (brk == at && brk < nl) ++brk;  // a word wider than the line: at least one character
      const char* stop = brk;
      while (stop > at && stop[-1] == ' ') --stop;
      // Lines are pointers into the text itself, without trailing spaces, which would push centred
      // and right-aligned lines to the left.
      lines.emplace_back(at, stop);
      at = brk;
      while (at < nl && *at == ' ') ++at;
    } while (at < nl);
    if (nl == end) break;
    p = nl + 1;
  }

  const float line_h = size * kLineSpacing;
  const float block = line_h * static_cast<float>(lines.size());
  float top = r.center().y - block * 0.5f;
  if (t.valign == "top") top = r.min.y;
  else if (t.valign == "bottom") top = r.max.y - block;
  // Half of the extra line height goes above the glyphs: size 20 has lines of 22.4 and starts 1.2
  // lower. Rounding to whole units keeps the glyphs sharp.
  float y = std::round(top + (line_h - size) * 0.5f);
  const ImU32 color = rgba(t.color, alpha);
  const ImU32 shade = rgba(glm::vec3(0.0f), 0.55f * alpha);
  const float drop = std::max(1.0f, std::round(size * 0.06f));
  for (const auto& [b, f] : lines) {
    // Measured without a wrap width, as the lines are already broken; the width is needed for
    // centring and right alignment.
    const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, f).x;
    float x = r.center().x - w * 0.5f;
    if (t.align == "left") x = r.min.x;
    else if (t.align == "right") x = r.max.x - w;
    x = std::round(x);
    if (t.shadow) dl.AddText(font, size, ImVec2(x, y + drop), shade, b, f);
    dl.AddText(font, size, ImVec2(x, y), color, b, f);
    // The step is rounded too, 22 for size 20, so later lines also start on whole units.
    y += std::round(line_h);
  }
}

}  // namespace gw
