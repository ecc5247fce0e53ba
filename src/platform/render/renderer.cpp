#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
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

// Every shader below is written once, in the GLSL ES 3.00 subset, and compiled with this line in
// front (gl::shader_source turns it into the browser's "#version 300 es").
constexpr const char* kVersionLine = "#version 330 core\n";

// The per-object attributes every mesh shader reads: each object's pose and colour come in as
// instance attributes, so a whole mesh kind is one draw call.
#define GW_MESH_INPUTS                         \
  "layout(location = 0) in vec3 a_position;\n" \
  "layout(location = 1) in vec3 a_normal;\n"   \
  "layout(location = 2) in mat4 i_model;\n"    \
  "layout(location = 6) in mat3 i_normal;\n"   \
  "layout(location = 9) in vec3 i_color;\n"

// The renderer as it was: flat colour, one sun plus ambient, linear distance fog.
constexpr const char* kLegacyVertex = GW_MESH_INPUTS R"(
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

constexpr const char* kLegacyFragment = R"(precision highp float;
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

// Sun with its shadow, light from the sky above and the ground below, fog into the horizon.
// Faces are flat, so everything but the shadow and the fog is the same all over a triangle and
// is worked out once a vertex; a pixel only reads the shadow map and fades into the fog.
constexpr const char* kLitVertex = GW_MESH_INPUTS R"(
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;
uniform float u_normal_offset;  // metres along the normal the shadow map is read at: no acne
uniform vec3 u_to_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
out vec3 v_world;
out vec3 v_shadow;
flat out vec3 v_shade;  // the colour in shadow
flat out vec3 v_sun;    // what the sun adds where it reaches
void main() {
  vec4 world = i_model * vec4(a_position, 1.0);
  vec3 n = normalize(i_normal * a_normal);
  v_world = world.xyz;
  v_shade = i_color * mix(u_ground_ambient, u_sky_ambient, 0.5 + 0.5 * n.y);
  v_sun = i_color * u_sun_color * max(dot(n, u_to_sun), 0.0);
  v_shadow = (u_shadow_matrix * vec4(world.xyz + n * u_normal_offset, 1.0)).xyz;
  gl_Position = u_view_projection * world;
}
)";

// The lit fragment shader comes in three builds, one per way of reading the shadow map (none,
// one, a filtered pair): the software rasteriser runs both sides of a branch, so
// the choice is made here rather than inside the shader.
constexpr const char* kLitFragmentHead = R"(precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_shadow;
flat in vec3 v_shade;
flat in vec3 v_sun;
uniform vec3 u_fog_color;
uniform vec2 u_fog;
uniform vec3 u_eye;
uniform sampler2DShadow u_shadow_map;  // what stands still, and what moves drawn over it
uniform float u_shadow_texel;  // one texel of the shadow map, in its coordinates
out vec4 o_color;
// Outside the shadow map's box everything is in the sun.
float outside(vec3 p) {
  vec3 over = step(vec3(1.0), p) + step(p, vec3(0.0));
  return clamp(over.x + over.y + over.z, 0.0, 1.0);
}
)";

constexpr const char* kSunlitNone = R"(float sunlit() { return 1.0; }
)";

constexpr const char* kSunlitOne = R"(float sunlit() {
  return max(texture(u_shadow_map, v_shadow), outside(v_shadow));
}
)";

// Two filtered lookups half a texel either way along a diagonal: each weighs 2 x 2 texels, so
// the edge is spread over about three texels.
constexpr const char* kSunlitPair = R"(float sunlit() {
  vec3 p = v_shadow;
  vec3 d = vec3(0.5 * u_shadow_texel, 0.5 * u_shadow_texel, 0.0);
  float s = texture(u_shadow_map, p - d) + texture(u_shadow_map, p + d);
  return max(s * 0.5, outside(p));
}
)";

constexpr const char* kLitFragmentMain = R"(void main() {
  vec3 lit = v_shade + v_sun * sunlit();
  float fog = clamp((distance(v_world, u_eye) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
  o_color = vec4(mix(lit, u_fog_color, fog * (2.0 - fog)), 1.0);
}
)";

constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 2) in mat4 i_model;
uniform mat4 u_view_projection;
void main() { gl_Position = u_view_projection * (i_model * vec4(a_position, 1.0)); }
)";

constexpr const char* kDepthFragment = R"(precision highp float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// A dome of directions round the eye, at the far plane: drawn after the scene, it fills only the
// pixels nothing else covered. Below the clouds' lowest reach the sky's colour (the run from the
// horizon up and the sun's glow) is worked out at the dome's vertices, and a pixel only adds the
// sun's disc; the cap above, where the clouds are, is shaded at every pixel, its clouds read from
// a tile of noise made once at start-up. Most of the sky the game shows lies low, under the cap.
// The dome's vertices are directions (w = 0): the view turns them but never moves them.
// The sky's colour the way `dir` looks (unit length): the run from the horizon up and the sun's
// glow; and the sun's disc.
#define GW_SKY_COLOUR                                                                  \
  "uniform vec3 u_to_sun;\n"                                                           \
  "uniform vec3 u_sun_color;\n"                                                        \
  "uniform vec3 u_horizon;\n"                                                          \
  "uniform vec3 u_zenith;\n"                                                           \
  "vec3 sky(vec3 dir) {\n"                                                             \
  "  float up = clamp(dir.y, 0.0, 1.0);\n"                                             \
  "  float k = 1.0 - (1.0 - up) * (1.0 - up) * (1.0 - up);\n"                          \
  "  float s = max(dot(dir, u_to_sun), 0.0);\n"                                        \
  "  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;\n"                                  \
  "  return mix(u_horizon, u_zenith, k) + u_sun_color * 0.45 * (s8 * s8);\n"           \
  "}\n"                                                                                \
  "vec3 sun_disc(vec3 dir) {\n"                                                        \
  "  return vec3(1.0, 0.96, 0.85) * smoothstep(0.9990, 0.9995, dot(dir, u_to_sun));\n" \
  "}\n"

constexpr const char* kSkyVertex = "layout(location = 0) in vec3 a_direction;\n" GW_SKY_COLOUR R"(
uniform mat4 u_view_projection;
out vec3 v_direction;
out vec3 v_sky;
void main() {
  v_direction = a_direction;
  v_sky = sky(a_direction);
  gl_Position = (u_view_projection * vec4(a_direction, 0.0)).xyww;
}
)";

constexpr const char* kSkyFragment = "precision highp float;\n" GW_SKY_COLOUR R"(in vec3 v_direction;
in vec3 v_sky;
out vec4 o_color;
void main() { o_color = vec4(v_sky + sun_disc(normalize(v_direction)), 1.0); }
)";

constexpr const char* kCloudsFragment = "precision highp float;\n" GW_SKY_COLOUR R"(in vec3 v_direction;
uniform sampler2D u_clouds;
uniform float u_cloud_tile;  // noise cells across the tile
out vec4 o_color;
void main() {
  vec3 dir = normalize(v_direction);
  // A layer of clouds high above, thinning out towards the horizon.
  vec2 p = dir.xz / max(dir.y, 0.05) * 0.9 + vec2(3.7, 1.3);
  float c = texture(u_clouds, p / u_cloud_tile).r;
  float cover = smoothstep(0.56, 0.76, c) * smoothstep(0.15, 0.45, dir.y);
  o_color = vec4(mix(sky(dir) + sun_disc(dir), vec3(0.97, 0.97, 0.98), cover * 0.85), 1.0);
}
)";

// How high up (the height of a unit direction) the clouds begin: below, the sky has none.
constexpr float kCloudsLowest = 0.15f;

// A picture drawn earlier, laid over the viewport: u_rect picks the part of it shown (offset
// and size, in its texture coordinates).
// Two triangles, not one over the whole screen: the software renderer copies a rectangle of
// texels to one of pixels the fast way (a row at a time, nothing shaded) only when it is drawn
// as one.
constexpr const char* kCopyVertex = R"(uniform vec4 u_rect;
out vec2 v_uv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 1.0));
  vec2 corner = corners[gl_VertexID];
  v_uv = u_rect.xy + corner * u_rect.zw;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The picture as it is, alpha and all (every picture laid is opaque): the software renderer takes
// its fast path only for a plain lookup.
constexpr const char* kCopyFragment = R"(precision highp float;
uniform sampler2D u_picture;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = texture(u_picture, v_uv); }
)";

// The clouds' noise: this many cells across its tile, this many texels a cell.
constexpr int kCloudCells = 32;
constexpr int kCloudTexelsPerCell = 8;

// Smooth value noise in two octaves (the second at twice the first's cells), repeating every
// kCloudCells cells both ways, as 0..255.
std::vector<std::uint8_t> cloud_tile() {
  auto lattice = [](int x, int y, int period) {
    std::uint32_t h = static_cast<std::uint32_t>((x % period + period) % period) * 374761393u +
                      static_cast<std::uint32_t>((y % period + period) % period) * 668265263u + 1442695041u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
  };
  auto noise = [&](float x, float y, int period) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
    const float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
  };
  constexpr int side = kCloudCells * kCloudTexelsPerCell;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float u = static_cast<float>(x) / kCloudTexelsPerCell, v = static_cast<float>(y) / kCloudTexelsPerCell;
      const float c =
          noise(u, v, kCloudCells) * 0.65f + noise(2.0f * u + 7.0f, 2.0f * v + 7.0f, 2 * kCloudCells) * 0.35f;
      out[static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
    }
  return out;
}

// The sky's dome: unit directions in rings round the vertical, and the triangles between them:
// first the cap above the clouds' lowest reach (a fan from the zenith), then the rings that carry
// the run of colour down to the horizon, and one more point that closes the dome underneath.
struct Dome {
  std::vector<glm::vec3> directions;
  std::vector<std::uint16_t> triangles;
  int cap = 0;  // the first this many indices are the cap's
};
Dome sky_dome() {
  constexpr int segments = 64;
  const float heights[] = {kCloudsLowest, 0.1f, 0.06f, 0.03f, 0.0f, -0.1f, -0.4f};
  constexpr std::size_t rings = std::size(heights);
  Dome d;
  d.directions.push_back({0.0f, 1.0f, 0.0f});
  for (float h : heights) {
    const float across = std::sqrt(1.0f - h * h);
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * glm::pi<float>() * static_cast<float>(i) / segments;
      d.directions.push_back({across * std::cos(a), h, across * std::sin(a)});
    }
  }
  d.directions.push_back({0.0f, -1.0f, 0.0f});
  auto at = [](std::size_t ring, int i) {  // ring 0 is the cap's edge
    return static_cast<std::uint16_t>(1 + ring * segments + static_cast<std::size_t>(i % segments));
  };
  for (int i = 0; i < segments; ++i) d.triangles.insert(d.triangles.end(), {0, at(0, i), at(0, i + 1)});
  d.cap = static_cast<int>(d.triangles.size());
  const auto bottom = static_cast<std::uint16_t>(d.directions.size() - 1);
  for (int i = 0; i < segments; ++i) {
    for (std::size_t r = 0; r + 1 < rings; ++r)
      d.triangles.insert(d.triangles.end(),
                         {at(r, i), at(r + 1, i), at(r + 1, i + 1), at(r, i), at(r + 1, i + 1), at(r, i + 1)});
    d.triangles.insert(d.triangles.end(), {at(rings - 1, i), bottom, at(rings - 1, i + 1)});
  }
  return d;
}

// The minimap looks straight down from this high above its target (metres), and sees this deep.
constexpr float kMinimapHeight = 500.0f;
constexpr float kMinimapDepth = 1000.0f;
constexpr glm::vec2 kNoFog{1e9f, 2e9f};
// Icons lie this far below the minimap's eye (metres).
constexpr float kIconDepth = 1.0f;
// The minimap's kept picture is this much wider than the map, so that it can slide under the
// map as the target moves before it has to be drawn again.
constexpr float kMapCacheScale = 1.5f;
// A box or a plane at least this wide (metres, both ways) counts as the ground.
constexpr float kGroundWidth = 100.0f;
// Objects with a bounding sphere wider than this (metres) are drawn after the rest.
constexpr float kWideRadius = 30.0f;
// How far the shadow map's box reaches towards the sun from the machine (metres): tall cranes
// and the tops of buildings still cast.
constexpr float kShadowReach = 120.0f;
// The shadow map's box stays where it is until the machine has gone this share of the box's
// half-width from its middle (the shadows of what stands still are then drawn again).
constexpr float kShadowSlack = 0.25f;
// A pose that moved more than this (in any element of its matrix: metres, or about radians)
// since the mesh last counted as at rest has it on the move; after this many frames without
// that it counts as at rest again.
constexpr float kRestTolerance = 1e-3f;
constexpr int kSettleFrames = 30;

unsigned link_program(const char* vertex, const char* fragment) {
  return gl::link_program((std::string(kVersionLine) + vertex).c_str(), (std::string(kVersionLine) + fragment).c_str(),
                          "renderer");
}

// Uniforms are set by name: a handful a frame, and no table of locations to keep in step.
void set(unsigned program, const char* name, const glm::vec3& v) {
  glUniform3fv(glGetUniformLocation(program, name), 1, glm::value_ptr(v));
}
void set(unsigned program, const char* name, const glm::vec2& v) {
  glUniform2fv(glGetUniformLocation(program, name), 1, glm::value_ptr(v));
}
void set(unsigned program, const char* name, const glm::mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(m));
}
void set(unsigned program, const char* name, float v) { glUniform1f(glGetUniformLocation(program, name), v); }
void set(unsigned program, const char* name, int v) { glUniform1i(glGetUniformLocation(program, name), v); }

// A view from a pose: looking along the pose's +Z with its +Y up; scale plays no part.
glm::mat4 view_from(const glm::vec3& eye, const glm::quat& rotation) {
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) * glm::translate(glm::mat4(1.0f), -eye);
}

// The six planes of a view's frustum (inward normals, unit length), from its matrix.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  return planes;
}

// Spreads a number's bits over all 64 (splitmix64's finaliser): sums of these tell sets apart.
std::uint64_t mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

std::optional<Renderer::Quality> Renderer::parse_quality(std::string_view name) {
  for (Quality q : kQualities)
    if (name == quality_name(q)) return q;
  return std::nullopt;
}

const char* Renderer::quality_name(Quality q) {
  switch (q) {
    case Quality::Legacy: return "legacy";
    case Quality::Low: return "low";
    case Quality::Medium: return "medium";
    case Quality::High: return "high";
  }
  return "";
}

Renderer::Profile Renderer::profile(Quality q) {
  // On two software cores the 3D view's pixels are most of a frame: medium draws two thirds of
  // the window's width and height (each texel laid over one or two pixels, evenly), 30% fewer
  // pixels than at 0.8. The minimap's picture of the site is drawn anew about five times a
  // second (its icons, the machines' places, move every frame): more often cost a redraw of
  // every object every few frames for a picture no one reads that closely.
  switch (q) {
    case Quality::Legacy: return {1.0f, 0, 0, false, 0.0f, 500.0f, 1, 1};
    case Quality::Low: return {0.5f, 512, 1, false, 30.0f, 300.0f, 16, 2};
    case Quality::Medium: return {2.0f / 3.0f, 1024, 1, false, 40.0f, 500.0f, 12, 1};
    case Quality::High: return {1.0f, 1536, 2, true, 50.0f, 700.0f, 6, 1};
  }
  return {1.0f, 0, 0, false, 0.0f, 500.0f, 1, 1};
}

Renderer::Renderer(Window& window) : window_(window) {
  legacy_program_ = link_program(kLegacyVertex, kLegacyFragment);
  for (std::size_t i = 0; i < lit_programs_.size(); ++i) {
    const std::string sunlit = i == 0 ? kSunlitNone : i == 1 ? kSunlitOne : kSunlitPair;
    lit_programs_[i] = link_program(kLitVertex, (kLitFragmentHead + sunlit + kLitFragmentMain).c_str());
  }
  depth_program_ = link_program(kDepthVertex, kDepthFragment);
  sky_program_ = link_program(kSkyVertex, kSkyFragment);
  clouds_program_ = link_program(kSkyVertex, kCloudsFragment);
  copy_program_ = link_program(kCopyVertex, kCopyFragment);
  if (!legacy_program_ || !depth_program_ || !sky_program_ || !clouds_program_ || !copy_program_ ||
      std::find(lit_programs_.begin(), lit_programs_.end(), 0u) != lit_programs_.end()) {
    for (unsigned p : {legacy_program_, depth_program_, sky_program_, clouds_program_, copy_program_})
      if (p) glDeleteProgram(p);
    for (unsigned p : lit_programs_)
      if (p) glDeleteProgram(p);
    throw std::runtime_error("the renderer's shader did not build");
  }

  {
    // Whether the window has depths of its own (the 3D view can then be drawn straight into it).
    GLint type = GL_NONE, bits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE)  // asked of no attachment at all, its size is an error
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    window_depth_ = bits >= 16;
  }
  glGenVertexArrays(1, &picture_vao_);
  {
    const Dome dome = sky_dome();
    sky_index_count_ = static_cast<int>(dome.triangles.size());
    sky_cap_count_ = dome.cap;
    glGenVertexArrays(1, &dome_vao_);
    glGenBuffers(2, dome_buffers_.data());
    glBindVertexArray(dome_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, dome_buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.directions.size() * sizeof(glm::vec3)),
                 dome.directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dome_buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.triangles.size() * sizeof(std::uint16_t)),
                 dome.triangles.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  {
    constexpr int side = kCloudCells * kCloudTexelsPerCell;
    const auto tile = cloud_tile();
    glGenTextures(1, &clouds_);
    glBindTexture(GL_TEXTURE_2D, clouds_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, tile.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glGenVertexArrays(static_cast<GLsizei>(vao_.size()), vao_.data());
  glGenBuffers(static_cast<GLsizei>(vbo_.size()), vbo_.data());
  glGenBuffers(1, &instance_vbo_);
  for (std::size_t k = 0; k < kMeshes; ++k) {
    const auto vertices = MeshBuilder::build(MeshBuilder::kAll[k % kKinds],
                                             k < kKinds ? MeshBuilder::kRoundSegments : MeshBuilder::kCoarseSegments);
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
  release(scaled_);
  release(shadow_);
  release(moving_shadow_);
  release(map_cache_);
  glDeleteBuffers(1, &instance_vbo_);
  glDeleteBuffers(static_cast<GLsizei>(vbo_.size()), vbo_.data());
  glDeleteVertexArrays(static_cast<GLsizei>(vao_.size()), vao_.data());
  glDeleteVertexArrays(1, &picture_vao_);
  glDeleteVertexArrays(1, &dome_vao_);
  glDeleteBuffers(2, dome_buffers_.data());
  glDeleteTextures(1, &clouds_);
  for (unsigned p : {legacy_program_, depth_program_, sky_program_, clouds_program_, copy_program_}) glDeleteProgram(p);
  for (unsigned p : lit_programs_) glDeleteProgram(p);
}

void Renderer::set_quality(Quality q) {
  quality_ = q;
  map_cache_state_.valid = false;
  shadow_state_.valid = false;
}

void Renderer::scene_loaded() {
  map_cache_state_.valid = false;
  shadow_state_.valid = false;
  rest_.clear();  // the old scene's meshes are gone: their addresses may be reused
}

void Renderer::resize(Target& t, glm::ivec2 size, bool depth_texture) {
  if (t.size == size && (t.framebuffer || t.refused)) return;
  release(t);
  t.size = size;
  t.depth_is_texture = depth_texture;
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  if (depth_texture) {
    // The shadow map: depths compared in the lookup, so that a linear filter gives soft edges.
    glGenTextures(1, &t.depth);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    // The colour is a texture, laid over the window by a textured triangle: the software
    // rasteriser's framebuffer blit is many times slower.
    t.color = gl::picture_texture(size.x, size.y);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::write("renderer: the driver refuses an offscreen picture of " + std::to_string(size.x) + "x" +
               std::to_string(size.y) + ": drawing without it");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    release(t);
    t.size = size;
    t.refused = true;
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::release(Target& t) {
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  if (t.color) glDeleteTextures(1, &t.color);
  if (t.depth) {
    if (t.depth_is_texture) glDeleteTextures(1, &t.depth);
    else glDeleteRenderbuffers(1, &t.depth);
  }
  t = {};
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
  items_.clear();
  ++frame_count_;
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
    // Every shape fits in the unit cube about its centre: a sphere of half its diagonal.
    const float stretch = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
    // A mesh seen for the first time counts as at rest: most of a scene never moves.
    auto [rest, fresh] = rest_.try_emplace(mr, Rest{model, kSettleFrames, frame_count_});
    if (!fresh) {
      bool moved = false;
      for (int c = 0; c < 4 && !moved; ++c)
        for (int r = 0; r < 4 && !moved; ++r) moved = std::abs(model[c][r] - rest->second.model[c][r]) > kRestTolerance;
      if (moved) rest->second = {model, 0, frame_count_};
      else rest->second = {rest->second.model, std::min(rest->second.still_frames + 1, kSettleFrames), frame_count_};
    }
    // Ground and hills: wide both ways and low for their width (the half-size of the box round it).
    const glm::vec3 half = 0.5f * (glm::abs(m3[0]) + glm::abs(m3[1]) + glm::abs(m3[2]));
    const float narrow = std::min(half.x, half.z);
    const bool ground = 2.0f * narrow >= kGroundWidth * 0.5f && half.y * 3.0f < narrow;
    items_.push_back({{model, glm::inverseTranspose(m3), mr->color},
                      glm::vec4(glm::vec3(model[3]), stretch * 0.8661f),
                      mr,
                      static_cast<std::uint8_t>(*kind),
                      det < 0.0f,
                      rest->second.still_frames < kSettleFrames,
                      ground});
  }
  // Forget the meshes that are gone.
  for (auto it = rest_.begin(); it != rest_.end();)
    it = it->second.seen == frame_count_ ? std::next(it) : rest_.erase(it);
}

int Renderer::gather(const glm::mat4& view_projection, const glm::vec3& eye, float max_distance, Pick pick, bool cull,
                     const Detail& detail) {
  for (auto& kind : batches_)
    for (Batch& b : kind) b.instances.clear();
  const auto planes = frustum_planes(view_projection);
  int n = 0;
  gathered_ = 0;
  for (const Item& it : items_) {
    if (pick != Pick::Everything) {
      if (it.kind == static_cast<std::uint8_t>(MeshKind::Plane) || it.ground) continue;
      if ((pick == Pick::StillCasters && it.moving) || (pick == Pick::MovingCasters && !it.moving)) continue;
    }
    if (cull) {
      const glm::vec3 c(it.bounds);
      const float r = it.bounds.w;
      if (glm::distance(c, eye) - r > max_distance) continue;
      bool inside = true;
      for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) {
          inside = false;
          break;
        }
      if (!inside) continue;
    }
    const bool round = it.kind == static_cast<std::uint8_t>(MeshKind::Cylinder) ||
                       it.kind == static_cast<std::uint8_t>(MeshKind::Cone) ||
                       it.kind == static_cast<std::uint8_t>(MeshKind::Sphere);
    const float looks = it.bounds.w * detail.pixels /
                        (detail.by_distance ? std::max(glm::distance(glm::vec3(it.bounds), eye), 0.001f) : 1.0f);
    const std::size_t mesh = it.kind + (round && looks < kCoarseBelow ? kKinds : 0);
    batches_[mesh][it.mirrored ? 1 : 0].instances.push_back(it.instance);
    gathered_ += mix(reinterpret_cast<std::uintptr_t>(it.source) * 16u + mesh);
    ++n;
  }
  return n;
}

void Renderer::upload_instances() {
  static_assert(sizeof(Instance) == 28 * sizeof(float), "instances are read as packed floats");
  std::size_t total = 0;
  for (auto& kind : batches_)
    for (Batch& b : kind) {
      b.first = total;
      total += b.instances.size();
    }
  if (total == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  // A fresh store for every upload (the driver may still be reading the last one's), grown in steps.
  if (total > instance_capacity_) instance_capacity_ = std::max(total, instance_capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_ * sizeof(Instance)), nullptr,
               GL_STREAM_DRAW);
  for (auto& kind : batches_)
    for (Batch& b : kind)
      if (!b.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.first * sizeof(Instance)),
                        static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)), b.instances.data());
}

void Renderer::draw_batches(const View& v, unsigned program) {
  set(program, "u_view_projection", v.view_projection);
  if (program != depth_program_) {
    set(program, "u_eye", v.eye);
    set(program, "u_fog", v.fog);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
  constexpr GLsizei stride = sizeof(Instance);
  for (std::size_t k = 0; k < kMeshes; ++k) {
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
      const Batch& b = batches_[k][static_cast<std::size_t>(mirrored)];
      if (b.instances.empty()) continue;
      glBindVertexArray(vao_[k]);
      // GL 3.3 has no base instance: the per-object attributes are pointed at this batch instead.
      const std::size_t base = b.first * sizeof(Instance);
      auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + col * sizeof(glm::vec4)));
      for (GLuint col = 0; col < 3; ++col)
        glVertexAttribPointer(6 + col, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, normal) + col * sizeof(glm::vec3)));
      glVertexAttribPointer(9, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
      // Outward faces wind clockwise on screen in this left-handed view; mirrored ones the other way.
      glFrontFace(mirrored ? GL_CCW : GL_CW);
      glDrawArraysInstanced(GL_TRIANGLES, 0, vertex_count_[k], static_cast<GLsizei>(b.instances.size()));
    }
  }
  glBindVertexArray(0);
}

void Renderer::draw_shadow_map(const glm::vec3& focus, glm::mat4& shadow_matrix) {
  const Profile p = profile(quality_);
  resize(shadow_, glm::ivec2(p.shadow_map), true);
  resize(moving_shadow_, glm::ivec2(p.shadow_map), true);
  if (!shadow_.framebuffer || !moving_shadow_.framebuffer) return;
  // Looking along the sunlight, the box round the machine. It stays put while the machine moves
  // about in its middle, and is then moved in whole texels, so that the shadows' edges stand
  // still.
  const glm::vec3 dir = glm::normalize(settings_.sun_direction);
  const glm::vec3 up = std::abs(dir.z) < 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  const glm::mat4 light = glm::lookAtLH(glm::vec3(0.0f), dir, up);
  const glm::vec3 f = glm::vec3(light * glm::vec4(focus, 1.0f));
  const float r = p.shadow_radius;
  auto& st = shadow_state_;
  const bool moved_far = glm::any(glm::greaterThan(glm::abs(f - st.centre), glm::vec3(kShadowSlack * r)));
  const bool fresh_box = !st.valid || moved_far;
  if (fresh_box) {
    const float texel = 2.0f * r / static_cast<float>(p.shadow_map);
    st.centre = {std::round(f.x / texel) * texel, std::round(f.y / texel) * texel, f.z};
    const glm::vec3& c = st.centre;
    st.light_view_projection = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - kShadowReach, c.z + r) * light;
    st.valid = false;
  }
  const glm::mat4 light_vp = st.light_view_projection;
  auto draw_into = [&](const Target& t, int casters, bool clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glViewport(0, 0, p.shadow_map, p.shadow_map);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    if (casters == 0) return;
    upload_instances();
    glUseProgram(depth_program_);
    // The faces turned away from the sun cast (what is lit then never shadows itself); the
    // offset keeps thin things' lit faces out of their own shadow.
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    View v;
    v.view_projection = light_vp;
    draw_batches(v, depth_program_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
  };

  // Copies the depths of a part of the still map (texels x0, y0, x1, y1) into the map the view reads.
  auto restore = [&](const glm::ivec4& a) {
    if (a.z <= a.x || a.w <= a.y) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadow_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, moving_shadow_.framebuffer);
    glBlitFramebuffer(a.x, a.y, a.z, a.w, a.x, a.y, a.z, a.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  };

  // What stands still, drawn again only when the box moved or what it holds changed.
  const Detail shadow_detail{static_cast<float>(p.shadow_map) / (2.0f * r), false};
  const int still =
      gather(light_vp, focus, std::numeric_limits<float>::infinity(), Pick::StillCasters, true, shadow_detail);
  const bool still_fresh = !st.valid || gathered_ != st.still;
  if (still_fresh) {
    draw_into(shadow_, still, true);
    st = {st.light_view_projection, st.centre, gathered_, true, {0, 0, 0, 0}, st.frame};
    stats_.still_shadows_redrawn = true;
    restore({0, 0, p.shadow_map, p.shadow_map});
  }
  // What moves is drawn over a copy of that, into the map the view reads (one lookup a pixel):
  // every frame (or every few), after the part where it was last time, and where it is now, has
  // been copied back from the still map. Only the texels under what moves are touched.
  ++st.frame;
  const int moving =
      gather(light_vp, focus, std::numeric_limits<float>::infinity(), Pick::MovingCasters, true, shadow_detail);
  glm::ivec4 area(0);
  for (const auto& kind : batches_)
    for (const Batch& b : kind)
      for (const Instance& in : b.instances) {
        const glm::mat3 m3(in.model);
        const float radius = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])}) * 0.8661f;
        const glm::vec4 c = light_vp * glm::vec4(glm::vec3(in.model[3]), 1.0f);
        const float texels = static_cast<float>(p.shadow_map);
        const float reach = radius / r + 4.0f / texels;  // in clip units, with a margin for the depth offset
        const glm::ivec4 box(static_cast<int>(std::floor((c.x - reach) * 0.5f * texels + 0.5f * texels)),
                             static_cast<int>(std::floor((c.y - reach) * 0.5f * texels + 0.5f * texels)),
                             static_cast<int>(std::ceil((c.x + reach) * 0.5f * texels + 0.5f * texels)),
                             static_cast<int>(std::ceil((c.y + reach) * 0.5f * texels + 0.5f * texels)));
        area = area.z > area.x ? glm::ivec4(glm::min(glm::ivec2(area), glm::ivec2(box)),
                                            glm::max(glm::ivec2(area.z, area.w), glm::ivec2(box.z, box.w)))
                               : box;
      }
  area = glm::clamp(area, glm::ivec4(0), glm::ivec4(p.shadow_map));
  const bool had_moving = st.moving_area.z > st.moving_area.x;
  const bool due = moving > 0 ? still_fresh || !had_moving || st.frame % std::max(p.shadow_every, 1) == 0 : had_moving;
  if (due) {
    restore(st.moving_area);
    if (moving > 0) {
      restore(area);
      draw_into(moving_shadow_, moving, false);
    }
    st.moving_area = moving > 0 ? area : glm::ivec4(0);
  }
  stats_.shadow_casters = still + moving;
  stats_.moving_casters = moving;

  // From world to the shadow map's [0, 1] texture coordinates and depth.
  const glm::mat4 bias =
      glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  shadow_matrix = bias * light_vp;
  const GLint filter = p.shadow_soft ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, moving_shadow_.depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindTexture(GL_TEXTURE_2D, 0);
}

unsigned Renderer::use_lit_program(const glm::mat4& shadow_matrix, bool shadows) {
  const Profile p = profile(quality_);
  const bool on = shadows && shadow_.framebuffer != 0 && moving_shadow_.framebuffer != 0 && p.shadow_taps > 0;
  const std::size_t which = on ? (p.shadow_taps > 1 ? 2u : 1u) : 0u;
  const unsigned prog = lit_programs_[which];
  glUseProgram(prog);
  set(prog, "u_to_sun", -glm::normalize(settings_.sun_direction));
  set(prog, "u_sun_color", settings_.sun_color);
  set(prog, "u_sky_ambient", settings_.ambient);
  set(prog, "u_ground_ambient", settings_.ground_ambient);
  set(prog, "u_fog_color", settings_.sky_color);
  set(prog, "u_shadow_matrix", shadow_matrix);
  set(prog, "u_shadow_texel", on ? 1.0f / static_cast<float>(p.shadow_map) : 0.0f);
  set(prog, "u_normal_offset", on ? 1.5f * 2.0f * p.shadow_radius / static_cast<float>(p.shadow_map) : 0.0f);
  set(prog, "u_shadow_map", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, on ? moving_shadow_.depth : 0);
  return prog;
}

void Renderer::lay_picture(unsigned texture, const glm::vec4& rect) {
  glUseProgram(copy_program_);
  set(copy_program_, "u_picture", 0);
  glUniform4fv(glGetUniformLocation(copy_program_, "u_rect"), 1, glm::value_ptr(rect));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(picture_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void Renderer::draw_sky(const glm::mat4& view_projection) {
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(dome_vao_);
  // Both parts of the dome work out the same colour of sky.
  const auto use = [&](unsigned program) {
    glUseProgram(program);
    set(program, "u_view_projection", view_projection);
    set(program, "u_to_sun", -glm::normalize(settings_.sun_direction));
    set(program, "u_sun_color", settings_.sun_color);
    set(program, "u_horizon", settings_.sky_color);
    set(program, "u_zenith", settings_.sky_zenith);
  };
  use(clouds_program_);
  set(clouds_program_, "u_clouds", 0);
  set(clouds_program_, "u_cloud_tile", static_cast<float>(kCloudCells));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glDrawElements(GL_TRIANGLES, sky_cap_count_, GL_UNSIGNED_SHORT, nullptr);
  use(sky_program_);
  glDrawElements(GL_TRIANGLES, sky_index_count_ - sky_cap_count_, GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(static_cast<std::size_t>(sky_cap_count_) * sizeof(std::uint16_t)));
  glBindVertexArray(0);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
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
  const bool legacy = quality_ == Quality::Legacy;
  const Profile prof = profile(quality_);
  const bool drawing = engine_ && size.x > 0 && size.y > 0;
  // The view's own picture covers the whole window (it is cleared below): clearing the window
  // too would only write every pixel twice.
  if (!drawing) glClear(GL_COLOR_BUFFER_BIT);
  if (!drawing) return;
  const Engine& engine = *engine_;
  collect(engine);

  // The main view.
  const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
  View main;
  glm::vec3 forward{0, 0, 1};
  float fov = glm::radians(kDefaultFov);  // vertical
  if (const Camera* cam = active_camera(engine)) {
    const Transform& t = cam->object().transform();
    fov = glm::radians(std::clamp(cam->fov, 1.0f, 179.0f));
    const float near_plane = std::max(cam->near_plane, 0.001f);
    const float far_plane = std::max(cam->far_plane, near_plane * 2.0f);
    main.eye = t.world_position();
    forward = glm::normalize(t.world_rotation()) * glm::vec3(0, 0, 1);
    main.view_projection =
        glm::perspectiveLH_NO(fov, aspect, near_plane, far_plane) * view_from(main.eye, t.world_rotation());
  } else {
    stats_.default_view = true;
    main.eye = kDefaultEye;
    forward = glm::normalize(-kDefaultEye);
    main.view_projection = glm::perspectiveLH_NO(fov, aspect, 0.3f, 1000.0f) *
                           glm::lookAtLH(kDefaultEye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
  }
  const float fog_end = legacy ? settings_.fog_end : std::min(settings_.fog_end, prof.fog_end);
  main.fog = {std::min(settings_.fog_start, fog_end * 0.9f), fog_end};
  Minimap* map = nullptr;
  const auto centre = minimap_centre(engine, map);

  // The 3D view is drawn into a picture of its own, at the quality's scale, with the depths it
  // needs, and laid onto the window. The window has depths only when the game started at full
  // scale (see Window): the software renderer lays a picture on a window without depths by a
  // fast path of its own, and any pass onto a window with depths costs it more, depth test or not.
  const glm::ivec2 scaled(std::max(1, static_cast<int>(std::lround(static_cast<float>(size.x) * prof.render_scale))),
                          std::max(1, static_cast<int>(std::lround(static_cast<float>(size.y) * prof.render_scale))));
  // At the window's own size the view goes straight into the window when it has depths: laying
  // a whole picture on would cost the software renderer a texture lookup a pixel, as much as a
  // good part of the scene.
  const bool own_picture = scaled != size || !window_depth_;
  if (!own_picture) release(scaled_);
  auto begin_view = [&] {
    if (own_picture) resize(scaled_, scaled, false);
    const unsigned target = scaled_.framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, target ? scaled.x : size.x, target ? scaled.y : size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  if (legacy) {
    begin_view();
    glUseProgram(legacy_program_);
    set(legacy_program_, "u_to_sun", -glm::normalize(settings_.sun_direction));
    set(legacy_program_, "u_sun_color", settings_.sun_color);
    set(legacy_program_, "u_ambient", settings_.ambient);
    set(legacy_program_, "u_fog_color", sky);
    stats_.meshes_drawn = gather(main.view_projection, main.eye, 0.0f, Pick::Everything, false, Detail{});
    upload_instances();
    draw_batches(main, legacy_program_);
  } else {
    // The shadow map round the machine the minimap follows, or round what the camera looks at.
    glm::mat4 shadow_matrix(1.0f);
    if (prof.shadow_map > 0) {
      const glm::vec3 focus = centre ? *centre : main.eye + forward * 20.0f;
      draw_shadow_map(focus, shadow_matrix);
    }
    begin_view();

    // Nearest first, and the ground and other wide things last: what is hidden behind is then
    // turned away by the depth test before it is shaded, and shading is where the software
    // rasteriser spends its time.
    auto order = [&](const Item& it) {
      const glm::vec3 d = glm::vec3(it.bounds) - main.eye;
      return it.bounds.w > kWideRadius ? std::numeric_limits<float>::max() : glm::dot(d, d);
    };
    std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) { return order(a) < order(b); });
    const Detail near{static_cast<float>(scaled.y) / (2.0f * std::tan(0.5f * fov)), true};
    const int seen = gather(main.view_projection, main.eye, fog_end, Pick::Everything, true, near);
    stats_.meshes_drawn = seen;
    stats_.meshes_culled = static_cast<int>(items_.size()) - seen;
    for (std::size_t m = kKinds; m < kMeshes; ++m)
      for (const Batch& b : batches_[m]) stats_.meshes_coarse += static_cast<int>(b.instances.size());
    // The ground carried on to the horizon: the widest ground under the camera, again, centred
    // under the eye and a little lower, as wide as the fog lets one see.
    const Item* ground = nullptr;
    float widest = kGroundWidth;
    for (const Item& it : items_) {
      const bool plane = it.kind == static_cast<std::uint8_t>(MeshKind::Plane);
      if (!plane && it.kind != static_cast<std::uint8_t>(MeshKind::Box)) continue;
      const glm::mat3 m3(it.instance.model);
      if (std::abs(glm::normalize(m3[1]).y) < 0.99f) continue;  // tilted: not ground
      const float width = std::min(glm::length(m3[0]), glm::length(m3[2]));
      const float top = it.instance.model[3].y + (plane ? 0.0f : 0.5f * glm::length(m3[1]));
      if (width >= widest && top < main.eye.y) widest = width, ground = &it;
    }
    if (ground) {
      const glm::mat3 m3(ground->instance.model);
      const float top = ground->instance.model[3].y +
                        (ground->kind == static_cast<std::uint8_t>(MeshKind::Plane) ? 0.0f : 0.5f * glm::length(m3[1]));
      const float across = 2.2f * fog_end;
      glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(main.eye.x, top - 0.05f, main.eye.z));
      model = glm::scale(model, glm::vec3(across, 1.0f, across));
      batches_[static_cast<std::size_t>(MeshKind::Plane)][0].instances.push_back(
          {model, glm::mat3(1.0f), ground->instance.color});
    }
    upload_instances();
    draw_batches(main, use_lit_program(shadow_matrix, prof.shadow_map > 0));
    draw_sky(main.view_projection);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  if (scaled_.framebuffer) lay_picture(scaled_.color, glm::vec4(0, 0, 1, 1));

  if (centre) draw_minimap(engine, *map, *centre, size);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

void Renderer::draw_minimap(const Engine& engine, Minimap& map, const glm::vec3& centre, glm::ivec2 size) {
  // A border, then the map inside it, straight down with +Z at the top; below a banner at the
  // top, in the drawable's pixels (the UI counts screen units).
  const glm::vec2 screen(window_.size());
  const float below = screen.y > 0.0f ? UiLayout::game_area(engine, screen).min.y * float(size.y) / screen.y : 0.0f;
  const Rect r = minimap_rect(size, static_cast<int>(std::lround(below)));
  const int border = std::max(2, r.width / 64);
  const int gl_y = size.y - r.y - r.height;  // GL counts rows from the bottom
  const int inner = r.width - 2 * border;
  if (inner <= 0) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.x, gl_y, r.width, r.height);
  const glm::vec3& b = settings_.minimap_border;
  glClearColor(b.r, b.g, b.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const glm::vec3& bg = settings_.minimap_background;
  const float metres = std::max(map.view_size, 1.0f);
  // Camera axes: looking straight down (forward = -Y) with +Z at the top, or with the target's
  // heading at the top when the map turns with it. A turning map is drawn afresh every frame:
  // the kept picture below is north up.
  glm::vec3 up(0.0f, 0.0f, 1.0f);
  bool turned = false;
  if (const SceneObject* t = map.target.get(); t && map.heading_up) {
    const glm::vec3 f = t->transform().forward();
    if (glm::length(glm::vec2(f.x, f.z)) > 1e-4f) {
      up = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
      turned = true;
    }
  }
  const glm::mat3 axes(glm::vec3(up.z, 0.0f, -up.x), up, glm::vec3(0, -1, 0));
  auto top_view = [&](const glm::vec3& at, float across) {
    View top;
    top.eye = at + glm::vec3(0.0f, kMinimapHeight, 0.0f);
    const float half = across * 0.5f;
    top.view_projection =
        glm::orthoLH_NO(-half, half, -half, half, 0.1f, kMinimapDepth) * view_from(top.eye, glm::quat_cast(axes));
    top.fog = kNoFog;
    return top;
  };
  const View now = top_view(centre, metres);
  glScissor(r.x + border, gl_y + border, inner, inner);

  {
    // The map's picture, drawn into a picture of its own (the window has no depths). Kept, it is
    // a little wider than the map at the map's own pixels a metre, drawn anew every few frames
    // or when the target has moved near its edge; legacy and a map that turns with its target
    // draw it afresh every frame, just the map's size.
    // The kept picture has the 3D view's pixels: below full scale it is drawn smaller and
    // stretched over the map as the view is, for a quarter of the shading on low.
    const bool every_frame = quality_ == Quality::Legacy || turned;
    const float scale = every_frame ? 1.0f : profile(quality_).render_scale;
    const float inner_px = static_cast<float>(inner) * scale;  // the map's width in the kept picture
    const int cache_px = every_frame ? inner : std::max(1, static_cast<int>(std::lround(inner_px * kMapCacheScale)));
    const float cache_metres = metres * static_cast<float>(cache_px) / inner_px;
    auto& st = map_cache_state_;
    const float slack = 0.45f * (cache_metres - metres);
    const bool moved_out = std::abs(centre.x - st.centre.x) > slack || std::abs(centre.z - st.centre.z) > slack;
    const bool stale = every_frame || !st.valid || st.metres != cache_metres ||
                       map_cache_.size != glm::ivec2(cache_px) || moved_out ||
                       st.age + 1 >= profile(quality_).minimap_every;
    resize(map_cache_, glm::ivec2(cache_px), false);
    if (!map_cache_.framebuffer) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    if (stale) {
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_FRAMEBUFFER, map_cache_.framebuffer);
      glViewport(0, 0, cache_px, cache_px);
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      const View whole = every_frame ? now : top_view(centre, cache_metres);
      if (quality_ == Quality::Legacy) {
        gather(whole.view_projection, whole.eye, 0.0f, Pick::Everything, false, Detail{});
        upload_instances();
        glUseProgram(legacy_program_);
        draw_batches(whole, legacy_program_);
      } else {
        const Detail map_pixels{static_cast<float>(cache_px) / cache_metres, false};
        gather(whole.view_projection, whole.eye, std::numeric_limits<float>::infinity(), Pick::Everything, true,
               map_pixels);
        upload_instances();
        draw_batches(whole, use_lit_program(glm::mat4(1.0f), false));
      }
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glEnable(GL_SCISSOR_TEST);
      st = {centre, cache_metres, 0, !every_frame};
      stats_.minimap_redrawn = true;
    } else {
      ++st.age;
    }
    // Slid under the map by how far the target has gone since (north up: +Z is up the rows), in
    // whole pixels.
    const float px_per_metre = inner_px / metres;
    const float dx = std::round((centre.x - st.centre.x) * px_per_metre);
    const float dy = std::round((centre.z - st.centre.z) * px_per_metre);
    const float side = static_cast<float>(cache_px);
    const float x0 = std::floor((side - inner_px) / 2.0f) + dx;
    const float y0 = std::floor((side - inner_px) / 2.0f) + dy;
    const float part = inner_px / side;
    glViewport(r.x + border, gl_y + border, inner, inner);
    lay_picture(map_cache_.color, every_frame ? glm::vec4(0, 0, 1, 1) : glm::vec4(x0 / side, y0 / side, part, part));
    use_lit_program(glm::mat4(1.0f), false);  // the dots go over the map
  }
  // Over the map whatever the window's depths hold (those of the 3D view drawn straight into it).
  glDisable(GL_DEPTH_TEST);
  draw_minimap_icons(engine, now);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, size.x, size.y);
  stats_.minimap_drawn = true;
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
  upload_instances();
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  draw_batches(top, static_cast<unsigned>(program));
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
