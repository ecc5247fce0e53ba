#include "platform/ui/ui_renderer.hpp"

#include <SDL.h>
#include "platform/render/gl.hpp"
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

ImU32 rgba(glm::vec3 c, float a) {
  const glm::vec3 v = glm::clamp(c, 0.0f, 1.0f);
  return IM_COL32(static_cast<int>(v.r * 255.0f + 0.5f), static_cast<int>(v.g * 255.0f + 0.5f),
                  static_cast<int>(v.b * 255.0f + 0.5f), static_cast<int>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f));
}

ImVec2 im(glm::vec2 v) { return {v.x, v.y}; }

// How a button that ignores taps looks: most of its colour gone to grey, a little see-through.
glm::vec3 greyed(glm::vec3 c) {
  const float luma = glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
  return glm::mix(c, glm::vec3(0.05f + 0.85f * luma), 0.85f);
}

constexpr float kLineSpacing = 1.12f;  // line height as a multiple of the font size

}  // namespace

UiRenderer::UiRenderer(Window& window, UiSystem& ui, const std::string& assets_dir)
    : window_(window), ui_(ui), fonts_(assets_dir + "/fonts"), sprites_(assets_dir + "/textures") {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the overlay's window places are not worth a file in the player's folder
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdl_window(), SDL_GL_GetCurrentContext()) ||
      !ImGui_ImplOpenGL3_Init(gl::kImGuiGlslVersion)) {
    ImGui::DestroyContext();
    throw std::runtime_error("Dear ImGui's OpenGL 3 backend did not start");
  }
  fonts_.prepare({});
  ImGui_ImplOpenGL3_CreateDeviceObjects();  // now, so the font texture is made once, from this atlas
  listener_ = window.add_event_listener([this](const SDL_Event& e) { handle_event(e); });
}

UiRenderer::~UiRenderer() {
  window_.remove_event_listener(listener_);
  if (frame_open_) ImGui::EndFrame();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

void UiRenderer::handle_event(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F1) inspector_open_ = !inspector_open_;
}

void UiRenderer::draw_scene() {
  if (frame_open_) {  // the last frame was never presented
    ImGui::EndFrame();
    frame_open_ = false;
  }
  stats_ = {};
  inspector_.log_lines();  // keeps the log pane's lines trimmed whether it is shown or not
  const std::vector<UiLayout::Element> ui = ui_.layout();

  std::set<UiFonts::Key> sizes;
  for (const auto& e : ui)
    if (e.text && !e.text->text.empty()) sizes.insert({e.text->bold, UiFonts::pixels_for(e.text->size, e.scale)});
  fonts_.prepare(sizes);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  frame_open_ = true;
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
  ui_.set_mouse_blocked(inspector_open_ && ImGui::GetIO().WantCaptureMouse);
}

void UiRenderer::present() {
  if (!frame_open_) return;
  frame_open_ = false;
  ImGui::Render();
  const glm::ivec2 size = window_.drawable_size();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiRenderer::draw_image(ImDrawList& dl, const UiLayout::Element& e) {
  const Image& im_ = *e.image;
  float alpha = im_.alpha * e.alpha;
  glm::vec3 color = im_.color;
  if (e.dimmed) {
    color = greyed(color);
    alpha *= 0.92f;
  }
  if (e.pressed) color *= 0.82f;
  if (alpha <= 0.002f) return;
  const float s = e.scale;
  const UiRect r = e.rect;
  const glm::vec2 size = r.size();
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const float radius = std::min(std::max(im_.corner_radius, 0.0f) * s, std::min(size.x, size.y) * 0.5f);
  const ImDrawFlags corners = radius > 0.0f ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersNone;
  ++stats_.images;

  const SpriteCache::Sprite* sp = sprites_.get(im_.sprite, im_.tiled);
  const float fill = std::clamp(im_.fill_amount, 0.0f, 1.0f);
  // Where the picture goes: the rectangle, or the part of it that keeps the sprite's proportions.
  UiRect at = r;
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
  if (sp && im_.cover && !im_.tiled && sp->size.x > 0.0f && sp->size.y > 0.0f) {
    const float want = size.x / size.y, have = sp->size.x / sp->size.y;
    if (have > want) uv_span.x = want / have;
    else uv_span.y = have / want;
    uv0 = (glm::vec2(1.0f) - uv_span) * 0.5f;
  }
  const auto tex = sp ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(sp->texture)) : ImTextureID{};

  if (im_.shadow > 0.0f && !e.pressed) {
    // A sprite casts its own shape; a plain image its rectangle.
    const glm::vec2 drop(0.0f, im_.shadow * s);
    const ImU32 shade = rgba(glm::vec3(0.0f), 0.38f * alpha);
    if (sp && !im_.tiled)
      dl.AddImageRounded(tex, im(at.min + drop), im(at.max + drop), ImVec2(0, 0), ImVec2(1, 1), shade, radius, corners);
    else dl.AddRectFilled(im(r.min + drop), im(r.max + drop), shade, radius, corners);
  }

  UiRect body = sp ? at : r;
  body.max.x = body.min.x + (body.max.x - body.min.x) * fill;
  if (body.max.x - body.min.x > 0.5f) {
    const float body_radius = std::min(radius, (body.max.x - body.min.x) * 0.5f);
    if (sp) {
      const glm::vec2 uv1 = im_.tiled ? (body.max - body.min) / glm::max(sp->size * s, glm::vec2(1.0f))
                                      : uv0 + uv_span * glm::vec2(fill, 1.0f);
      dl.AddImageRounded(tex, im(body.min), im(body.max), im(im_.tiled ? glm::vec2(0.0f) : uv0), im(uv1),
                         rgba(color, alpha), body_radius, corners);
    } else {
      dl.AddRectFilled(im(body.min), im(body.max), rgba(color, alpha), body_radius, corners);
    }
    if (im_.shine > 0.0f) {
      const glm::vec2 mid(body.max.x, body.min.y + (body.max.y - body.min.y) * 0.5f);
      dl.AddRectFilled(im(body.min), im(mid), rgba(glm::vec3(1.0f), std::min(im_.shine, 1.0f) * 0.3f * alpha),
                       body_radius, radius > 0.0f ? ImDrawFlags_RoundCornersTop : ImDrawFlags_RoundCornersNone);
    }
  }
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
  for (;;) {
    const char* nl = std::find(p, end, '\n');
    const char* at = p;
    do {
      const char* brk = t.wrap ? font->CalcWordWrapPositionA(scale, at, nl, width) : nl;
      if (brk == at && brk < nl) ++brk;  // a word wider than the line: at least one character
      const char* stop = brk;
      while (stop > at && stop[-1] == ' ') --stop;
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
  float y = std::round(top + (line_h - size) * 0.5f);
  const ImU32 color = rgba(t.color, alpha);
  const ImU32 shade = rgba(glm::vec3(0.0f), 0.55f * alpha);
  const float drop = std::max(1.0f, std::round(size * 0.06f));
  for (const auto& [b, f] : lines) {
    const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, f).x;
    float x = r.center().x - w * 0.5f;
    if (t.align == "left") x = r.min.x;
    else if (t.align == "right") x = r.max.x - w;
    x = std::round(x);
    if (t.shadow) dl.AddText(font, size, ImVec2(x, y + drop), shade, b, f);
    dl.AddText(font, size, ImVec2(x, y), color, b, f);
    y += std::round(line_h);
  }
}

}  // namespace gw
