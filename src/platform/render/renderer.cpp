#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/gl.hpp"
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/minimap_icon.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/window/window.hpp"

namespace gw {
namespace {

// One shader for everything: flat colour, one sun plus ambient, linear distance fog. Each object's
// pose and colour come in as instance attributes, so a whole mesh kind is one draw call.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in mat4 i_model;   // per object: locations 2 to 5
layout(location = 6) in mat3 i_normal;  // per object: locations 6 to 8
layout(location = 9) in vec3 i_color;   // per object
uniform mat4 u_view_projection;
out vec3 v_world;
out vec3 v_normal;
flat out vec3 v_color;
void main() {
  vec4 world = i_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = i_normal * a_normal;
  v_color = i_color;
  gl_Position = u_view_projection * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
flat in vec3 v_color;
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
uniform vec3 u_eye;
out vec4 o_color;
void main() {
  float sun = max(dot(normalize(v_normal), u_to_sun), 0.0);
  vec3 lit = v_color * (u_ambient + u_sun_color * sun);
  float fog = clamp((distance(v_world, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
  o_color = vec4(mix(lit, u_fog_color, fog), 1.0);
}
)";

// The minimap looks straight down from this high above its target (metres), and sees this deep.
constexpr float kMinimapHeight = 500.0f;
constexpr float kMinimapDepth = 1000.0f;
constexpr glm::vec2 kNoFog{1e9f, 2e9f};
// Icons lie this far below the minimap's eye (metres): nearer than anything in the scene, so a
// dot is never hidden under a roof or a crane's boom.
constexpr float kIconDepth = 1.0f;

unsigned compile(GLenum type, const char* source) {
  const GLuint s = glCreateShader(type);
  const std::string text = gl::shader_source(source);
  const char* here = text.c_str();
  glShaderSource(s, 1, &here, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::write(std::string("renderer: the shader does not compile: ") + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned link_program() {
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  GLuint p = 0;
  if (vs && fs) {
    p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char info[1024] = {};
      glGetProgramInfoLog(p, sizeof info, nullptr, info);
      log::write(std::string("renderer: the shader does not link: ") + info);
      glDeleteProgram(p);
      p = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return p;
}

// A view from a pose: looking along the pose's +Z with its +Y up; scale plays no part.
glm::mat4 view_from(const glm::vec3& eye, const glm::quat& rotation) {
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(glm::mat4(1.0f), -eye);
}

}  // namespace

Renderer::Renderer(Window& window) : window_(window) {
  program_ = link_program();
  if (!program_) throw std::runtime_error("the renderer's shader did not build");
  loc_.view_projection = glGetUniformLocation(program_, "u_view_projection");
  loc_.to_sun = glGetUniformLocation(program_, "u_to_sun");
  loc_.sun_color = glGetUniformLocation(program_, "u_sun_color");
  loc_.ambient = glGetUniformLocation(program_, "u_ambient");
  loc_.fog_color = glGetUniformLocation(program_, "u_fog_color");
  loc_.fog = glGetUniformLocation(program_, "u_fog");
  loc_.eye = glGetUniformLocation(program_, "u_eye");

  glGenVertexArrays(static_cast<GLsizei>(vao_.size()), vao_.data());
  glGenBuffers(static_cast<GLsizei>(vbo_.size()), vbo_.data());
  glGenBuffers(1, &instance_vbo_);
  for (std::size_t k = 0; k < MeshBuilder::kAll.size(); ++k) {
    const auto vertices = MeshBuilder::build(MeshBuilder::kAll[k]);
    vertex_count_[k] = static_cast<int>(vertices.size());
    glBindVertexArray(vao_[k]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[k]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshBuilder::Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshBuilder::Vertex),
                          reinterpret_cast<const void*>(offsetof(MeshBuilder::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshBuilder::Vertex),
                          reinterpret_cast<const void*>(offsetof(MeshBuilder::Vertex, normal)));
    for (GLuint a = 2; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);
}

Renderer::~Renderer() {
  glDeleteBuffers(1, &instance_vbo_);
  glDeleteBuffers(static_cast<GLsizei>(vbo_.size()), vbo_.data());
  glDeleteVertexArrays(static_cast<GLsizei>(vao_.size()), vao_.data());
  glDeleteProgram(program_);
}

Camera* Renderer::active_camera(const Engine& engine) {
  Camera* best = nullptr;
  for (Camera* c : engine.find_components<Camera>())
    if (c->is_active_and_enabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

Renderer::Rect Renderer::minimap_rect(glm::ivec2 drawable, int top) {
  // A square of 30% of the short side, inset from the top-right corner by 2.5% of it.
  const int short_side = std::min(drawable.x, drawable.y);
  const int side = static_cast<int>(std::lround(short_side * 0.30));
  const int margin = static_cast<int>(std::lround(short_side * 0.025));
  return {drawable.x - margin - side, std::max(top, 0) + margin, side, side};
}

void Renderer::collect(const Engine& engine) {
  for (auto& kind : batches_)
    for (Batch& b : kind) b.instances.clear();
  for (MeshRenderer* mr : engine.find_components<MeshRenderer>()) {
    if (!mr->visible || !mr->is_active_and_enabled()) continue;
    const auto kind = mr->mesh_kind();
    if (!kind) {
      if (!mr->unknown_mesh_logged_) {
        log::write(mr->object().path() + ": MeshRenderer: unknown mesh \"" + mr->mesh + "\", drawing nothing");
        mr->unknown_mesh_logged_ = true;
      }
      continue;
    }
    const glm::mat4 model = mr->object().transform().world_matrix();
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    if (std::abs(det) < 1e-12f) continue;  // scaled flat to nothing: nothing to see
    batches_[static_cast<std::size_t>(*kind)][det < 0.0f ? 1 : 0].instances.push_back(
        {model, glm::inverseTranspose(m3), mr->color});
  }
}

void Renderer::upload_instances() {
  static_assert(sizeof(Instance) == 28 * sizeof(float), "instances are read as packed floats");
  std::size_t total = 0;
  for (auto& kind : batches_)
    for (Batch& b : kind) {
      b.first = total;
      total += b.instances.size();
    }
  stats_.meshes_drawn = static_cast<int>(total);
  if (total == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  // A fresh store every frame (the driver may still be reading last frame's), grown in steps.
  if (total > instance_capacity_) instance_capacity_ = std::max(total, instance_capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  for (auto& kind : batches_)
    for (Batch& b : kind)
      if (!b.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.first * sizeof(Instance)),
                        static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)), b.instances.data());
}

void Renderer::draw_batches(const View& v) {
  glUniformMatrix4fv(loc_.view_projection, 1, GL_FALSE, glm::value_ptr(v.view_projection));
  glUniform3fv(loc_.eye, 1, glm::value_ptr(v.eye));
  glUniform2fv(loc_.fog, 1, glm::value_ptr(v.fog));
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  constexpr GLsizei stride = sizeof(Instance);
  for (std::size_t k = 0; k < kKinds; ++k) {
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
      const Batch& b = batches_[k][static_cast<std::size_t>(mirrored)];
      if (b.instances.empty()) continue;
      glBindVertexArray(vao_[k]);
      // GL 3.3 has no base instance: the per-object attributes are pointed at this batch instead.
      const std::size_t base = b.first * sizeof(Instance);
      auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + col * sizeof(glm::vec4)));
      for (GLuint col = 0; col < 3; ++col)
        glVertexAttribPointer(6 + col, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + col * sizeof(glm::vec3)));
      glVertexAttribPointer(9, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
      // Outward faces wind clockwise on screen in this left-handed view; mirrored ones the other way.
      glFrontFace(mirrored ? GL_CCW : GL_CW);
      glDrawArraysInstanced(GL_TRIANGLES, 0, vertex_count_[k], static_cast<GLsizei>(b.instances.size()));
    }
  }
  glBindVertexArray(0);
}

std::optional<glm::vec3> Renderer::minimap_centre(const Engine& engine, Minimap*& map) {
  map = nullptr;
  for (Minimap* m : engine.find_components<Minimap>())
    if (m->is_active_and_enabled()) {
      map = m;
      break;
    }
  if (!map) return std::nullopt;
  if (SceneObject* t = map->target.get()) {
    last_map_ = Ref<Minimap>(map);
    last_map_centre_ = t->transform().world_position();
    return last_map_centre_;
  }
  // The target is gone: the map stays where it last looked, if it ever looked anywhere.
  if (last_map_.get() == map) return last_map_centre_;
  return std::nullopt;
}

void Renderer::draw_scene() {
  stats_ = {};
  const glm::ivec2 size = window_.drawable_size();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const glm::vec3& sky = settings_.sky_color;
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!Engine::exists() || size.x <= 0 || size.y <= 0) return;
  const Engine& engine = Engine::current();
  collect(engine);
  upload_instances();

  glUseProgram(program_);
  const glm::vec3 to_sun = -glm::normalize(settings_.sun_direction);
  glUniform3fv(loc_.to_sun, 1, glm::value_ptr(to_sun));
  glUniform3fv(loc_.sun_color, 1, glm::value_ptr(settings_.sun_color));
  glUniform3fv(loc_.ambient, 1, glm::value_ptr(settings_.ambient));
  glUniform3fv(loc_.fog_color, 1, glm::value_ptr(sky));

  // The main view.
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  View main;
  if (const Camera* cam = active_camera(engine)) {
    const Transform& t = cam->object().transform();
    const float fov = glm::radians(std::clamp(cam->fov, 1.0f, 179.0f));
    const float near_plane = std::max(cam->near_plane, 0.001f);
    const float far_plane = std::max(cam->far_plane, near_plane * 2.0f);
    main.eye = t.world_position();
    main.view_projection =
        glm::perspectiveLH_NO(fov, aspect, near_plane, far_plane) * view_from(main.eye, t.world_rotation());
  } else {
    stats_.default_view = true;
    main.eye = kDefaultEye;
    main.view_projection = glm::perspectiveLH_NO(glm::radians(kDefaultFov), aspect, 0.3f, 1000.0f) *
                           glm::lookAtLH(kDefaultEye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
  }
  main.fog = {settings_.fog_start, settings_.fog_end};
  draw_batches(main);

  // The minimap: a border, then the map inside it, straight down with +Z at the top.
  Minimap* map = nullptr;
  if (const auto centre = minimap_centre(engine, map)) {
    // Below a banner at the top, in the drawable's pixels (the UI counts screen units).
    const glm::vec2 screen(window_.size());
    const float below = screen.y > 0.0f ? UiLayout::game_area(engine, screen).min.y * float(size.y) / screen.y : 0.0f;
    const Rect r = minimap_rect(size, static_cast<int>(std::lround(below)));
    const int border = std::max(2, r.width / 64);
    const int gl_y = size.y - r.y - r.height;  // GL counts rows from the bottom
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, gl_y, r.width, r.height);
    const glm::vec3& b = settings_.minimap_border;
    glClearColor(b.r, b.g, b.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int inner = r.width - 2 * border;
    glScissor(r.x + border, gl_y + border, inner, inner);
    glViewport(r.x + border, gl_y + border, inner, inner);
    const glm::vec3& bg = settings_.minimap_background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float half = std::max(map->view_size, 1.0f) * 0.5f;
    View top;
    top.eye = *centre + glm::vec3(0.0f, kMinimapHeight, 0.0f);
    // Camera axes: looking straight down (forward = -Y) with +Z at the top, or with the target's
    // heading at the top when the map turns with it.
    glm::vec3 up(0.0f, 0.0f, 1.0f);
    if (const SceneObject* t = map->target.get(); t && map->heading_up) {
      const glm::vec3 f = t->transform().forward();
      if (glm::length(glm::vec2(f.x, f.z)) > 1e-4f) up = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
    }
    const glm::mat3 axes(glm::vec3(up.z, 0.0f, -up.x), up, glm::vec3(0, -1, 0));
    top.view_projection = glm::orthoLH_NO(-half, half, -half, half, 0.1f, kMinimapDepth) *
                          view_from(top.eye, glm::quat_cast(axes));
    top.fog = kNoFog;
    draw_batches(top);
    draw_minimap_icons(engine, top);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, size.x, size.y);
    stats_.minimap_drawn = true;
  }
  glUseProgram(0);
}

void Renderer::draw_minimap_icons(const Engine& engine, const View& top) {
  for (auto& kind : batches_)
    for (Batch& b : kind) b.instances.clear();
  Batch& dots = batches_[static_cast<std::size_t>(MeshKind::Cylinder)][0];
  for (MinimapIcon* icon : engine.find_components<MinimapIcon>()) {
    if (!icon->is_active_and_enabled()) continue;
    const glm::vec3 at = icon->object().transform().world_position();
    const float size = std::max(icon->size, 0.01f);
    // A disc of the icon's size, flat on the map, with its top face toward the map's eye.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(at.x, top.eye.y - kIconDepth, at.z));
    model = glm::scale(model, glm::vec3(size, 0.01f, size));
    dots.instances.push_back({model, glm::inverseTranspose(glm::mat3(model)), icon->color});
  }
  stats_.minimap_icons_drawn = static_cast<int>(dots.instances.size());
  if (dots.instances.empty()) return;
  const int main_meshes = stats_.meshes_drawn;
  upload_instances();
  stats_.meshes_drawn = main_meshes;  // the count is the main view's
  draw_batches(top);
}

void Renderer::present() {
  if (!screenshot_path_.empty()) {
    screenshot_result_ = save_png(screenshot_path_);
    screenshot_path_.clear();
  }
  window_.swap();
}

PixelBuffer Renderer::read_pixels() const {
  const glm::ivec2 size = window_.drawable_size();
  PixelBuffer out(std::max(size.x, 0), std::max(size.y, 0));
  if (out.empty()) return out;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  out.flip_rows();
  return out;
}

bool Renderer::save_png(const std::string& path) const { return read_pixels().save_png(path); }

void Renderer::save_png_at_present(std::string path) {
  screenshot_path_ = std::move(path);
  screenshot_result_.reset();
}

}  // namespace gw
