#pragma once
// Draws the scene into the window: every live MeshRenderer, seen through the active Camera, lit
// by one sun (with its shadow) and light from the sky and the ground, faded into a sky that runs
// from a pale horizon up to a deeper blue, with the sun and a few clouds in it; then the minimap
// in the top-right corner when the scene has one with a target.
//
// World axes: X right, Y up, Z forward (left-handed), the way the level layouts and vehicle rigs
// are authored; a camera looks along its object's forward (+Z) with its up (+Y) at the top of
// the screen.
//
// What a frame costs is set by the quality (see Quality below): the shadow map's size and its
// filtering, how far the fog lets one see (nothing beyond it is drawn), and the scale the 3D view is drawn at (below 1
// it is drawn smaller, into a picture of its own, and stretched to the window; the UI stays sharp; at 1 it is drawn
// straight into the window when the window has depths for it, see `wants_window_depths`). Only what a view can see is
// drawn: objects outside the view's frustum are left out before they reach the driver, and round things that look small
// in a pass (far off, in the shadow map, on the minimap) go with fewer segments. The minimap's picture is drawn into a
// picture of its own a little larger than the map, kept for a few frames and slid under the map as its target moves;
// only its dots are drawn anew every frame.
//
// The shadows come from a map over a box round the machine, read once a pixel: what stands still
// is drawn into a map of its own only when that changes or when the machine has gone far from
// the box's middle, and copied into the map that is read; what has moved in the last half second
// is drawn over that copy every frame (every other on low), after the texels it covered last
// time, and those it covers now, have been copied back from the still map. The ground and hills
// (wide and low) cast nothing; casters throw the shadow of their faces turned from the sun.
//
// The ground never ends in sight: the widest ground plane under the camera is carried on to the
// horizon, where the fog meets the sky in the same colour.
//
// Shaders are GLSL ES 3.00 in what they use: the sources differ from the browser's only in the
// #version line.
//
// As an EngineSystem: draw_scene() at the drawing step of each frame, present() after the UI
// pass. It draws the engine it has been given (draw_engine), never whichever engine is newest in
// the process; until it has one it draws only the sky. The window's GL context must be current
// while a Renderer exists.

#include <array>
#include <limits>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/minimap.hpp"
#include "platform/render/pixel_buffer.hpp"

namespace gw {

class Camera;
class MeshRenderer;
class Window;

class Renderer : public EngineSystem {
public:
  // "legacy" is the renderer as it was before shadows, sky and culling (flat sky, no shadow,
  // every object and the whole minimap drawn every frame), kept to measure the others against.
  enum class Quality { Legacy, Low, Medium, High };
  static constexpr std::array<Quality, 4> kQualities = {Quality::Legacy, Quality::Low, Quality::Medium, Quality::High};
  // "legacy", "low", "medium", "high"; none for anything else.
  static std::optional<Quality> parse_quality(std::string_view name);
  static const char* quality_name(Quality q);

  // What a quality spends a frame on.
  struct Profile {
    float render_scale;   // of the window's size, for the 3D view
    int shadow_map;       // texels along a side; 0: no shadows
    int shadow_taps;      // lookups a pixel takes from the shadow map
    bool shadow_soft;     // each lookup filters 2 x 2 texels (else a hard edge)
    float shadow_radius;  // metres around the machine the shadow map covers
    float fog_end;        // metres: beyond this only sky is left, and nothing is drawn
    int minimap_every;    // the minimap's picture is drawn anew every this many frames
    int shadow_every;     // the shadows of things on the move are drawn anew every this many frames
  };
  static Profile profile(Quality q);
  // Whether a window for this quality should have depths of its own: at full scale the 3D view
  // is drawn straight into it. Below, a window without depths takes the pictures laid on it
  // faster (the software renderer's fast path needs a window without them).
  static bool wants_window_depths(Quality q) { return profile(q).render_scale >= 1.0f; }

  struct Settings {
    glm::vec3 sky_color{0.56f, 0.74f, 0.90f};      // the horizon's colour, and the fog's: far things fade into the sky
    glm::vec3 sky_zenith{0.24f, 0.45f, 0.80f};     // the sky straight up
    glm::vec3 sun_direction{0.35f, -1.0f, 0.55f};  // the way sunlight travels (any length)
    glm::vec3 sun_color{0.62f, 0.60f, 0.56f};
    glm::vec3 ambient{0.42f, 0.44f, 0.48f};         // light from the sky, on faces turned away from the sun
    glm::vec3 ground_ambient{0.34f, 0.31f, 0.27f};  // light thrown back by the ground, on faces turned down
    float fog_start = 80.0f;                        // metres from the camera where fog begins
    float fog_end = 500.0f;                         // metres where only sky is left (the quality's, at most)
    glm::vec3 minimap_border{0.96f, 0.96f, 0.92f};
    glm::vec3 minimap_background{0.20f, 0.23f, 0.25f};  // where the map shows no ground
  };

  // A screen area in pixels, x to the right and y down from the top-left corner.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  };

  struct FrameStats {
    int meshes_drawn = 0;                // in the main view
    int meshes_culled = 0;               // live meshes the main view left out: outside its frustum or beyond the fog
    int meshes_coarse = 0;               // of those drawn in the main view, the round ones seen small: fewer segments
    int shadow_casters = 0;              // in the shadow map's box, standing still or moving
    int moving_casters = 0;              // of those, the ones on the move (their shadows are drawn every frame)
    bool still_shadows_redrawn = false;  // the shadows of what stands still were drawn anew this frame
    bool minimap_redrawn = false;        // the minimap's picture was drawn anew this frame (else the kept one was used)
    bool minimap_drawn = false;
    int minimap_icons_drawn = 0;  // live MinimapIcons drawn as dots on the minimap
    bool default_view = false;    // no active camera: the fallback view was used
  };

  // The view used when the scene has no active camera (metres; looking at the origin).
  static constexpr glm::vec3 kDefaultEye{0.0f, 10.0f, -18.0f};
  static constexpr float kDefaultFov = 60.0f;  // degrees, vertical

  // Throws std::runtime_error when the driver refuses the shader (the log has its reasons).
  explicit Renderer(Window& window);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  Settings& settings() { return settings_; }
  Quality quality() const { return quality_; }
  void set_quality(Quality q);
  const FrameStats& last_frame() const { return stats_; }

  // The engine whose scene draw_scene() draws; it must outlive the drawing.
  void draw_engine(const Engine& engine) { engine_ = &engine; }
  void draw_scene() override;
  void scene_loaded() override;  // the kept minimap picture is of the old scene
  void present() override;       // a requested screenshot is taken first, then the frame is shown

  // The picture drawn so far this frame (call before present(): after it the back buffer is
  // the driver's to reuse).
  PixelBuffer read_pixels() const;
  bool save_png(const std::string& path) const;
  // Saves the next frame's picture, UI included, just before it is shown.
  void save_png_at_present(std::string path);
  std::optional<bool> screenshot_result() const { return screenshot_result_; }  // none until taken

  // Of the live cameras, the one of highest depth (the first in scene order among equals);
  // null when none is live.
  static Camera* active_camera(const Engine& engine);
  // Where the minimap goes on a picture of this size: in the top-right corner of the game's part
  // of the screen, below a banner that keeps the top `top` pixels.
  static Rect minimap_rect(glm::ivec2 drawable, int top = 0);

private:
  // What one object needs drawn, laid out as the per-instance vertex attributes read it.
  struct Instance {
    glm::mat4 model;
    glm::mat3 normal;  // inverse transpose of the model's 3x3: keeps normals right under non-uniform scale
    glm::vec3 color;
  };
  // A live mesh of this frame and the sphere round it (world centre, radius).
  struct Item {
    Instance instance;
    glm::vec4 bounds;
    const MeshRenderer* source;
    std::uint8_t kind;
    bool mirrored;
    bool moving;  // its pose changed within the last few frames
    bool ground;  // wide and low: the ground or a hill, which throws no shadow worth drawing
  };
  // Which of this frame's items a pass takes.
  enum class Pick { Everything, StillCasters, MovingCasters };
  // How large things look in a pass: the pixels a metre spans there (at a metre's distance, when
  // `by_distance`: a perspective view). Round things whose bounds' radius looks smaller than
  // kCoarseBelow pixels are drawn with fewer segments.
  struct Detail {
    float pixels = std::numeric_limits<float>::infinity();
    bool by_distance = false;
  };
  static constexpr float kCoarseBelow = 20.0f;
  // The objects of one mesh kind and one winding, drawn with a single instanced call.
  struct Batch {
    std::vector<Instance> instances;
    std::size_t first = 0;  // where they start in the instance buffer this frame
  };
  struct View {
    glm::mat4 view_projection;
    glm::vec3 eye;
    glm::vec2 fog;  // start, end (metres)
  };
  // A colour (and depth) target of its own, for the scaled 3D view and the minimap's picture.
  struct Target {
    unsigned framebuffer = 0, color = 0, depth = 0;
    bool depth_is_texture = false;
    bool refused = false;  // the driver would not make it at this size: not asked again every frame
    glm::ivec2 size{0};
  };

  void collect(const Engine& engine);
  // Fills the batches with the items a view can see; returns how many. `max_distance` (metres
  // from `eye`) leaves out what lies wholly beyond it. Casters are all but flat planes and the
  // wide ground and hills, which throw their shadow on nothing but themselves.
  int gather(const glm::mat4& view_projection, const glm::vec3& eye, float max_distance, Pick pick, bool cull,
             const Detail& detail);
  void upload_instances();
  void draw_batches(const View& v, unsigned program);
  void draw_shadow_map(const glm::vec3& focus, glm::mat4& shadow_matrix);
  void draw_sky(const glm::mat4& view_projection);
  // Lays `texture` over the viewport; `rect` is the part of it shown (offset and size, 0..1).
  void lay_picture(unsigned texture, const glm::vec4& rect);
  void draw_minimap(const Engine& engine, Minimap& map, const glm::vec3& centre, glm::ivec2 size);
  // Draws every live MinimapIcon as a flat dot of its colour, above everything else the map shows.
  void draw_minimap_icons(const Engine& engine, const View& top);
  std::optional<glm::vec3> minimap_centre(const Engine& engine, Minimap*& map);
  unsigned use_lit_program(const glm::mat4& shadow_matrix, bool shadows);  // the program now in use
  static void resize(Target& t, glm::ivec2 size, bool depth_texture);
  static void release(Target& t);

  static constexpr std::size_t kKinds = MeshBuilder::kAll.size();
  // The meshes: each kind as drawn near, then as drawn seen small (kind + kKinds).
  static constexpr std::size_t kMeshes = 2 * kKinds;

  Window& window_;
  Settings settings_;
  Quality quality_ = Quality::Medium;
  const Engine* engine_ = nullptr;  // what draw_scene() draws
  FrameStats stats_;
  unsigned legacy_program_ = 0, depth_program_ = 0, copy_program_ = 0;
  unsigned sky_program_ = 0, clouds_program_ = 0;  // the sky low down, and the cap of it that has clouds
  // By shadow lookups: none, one, a filtered pair.
  std::array<unsigned, 3> lit_programs_{};
  unsigned picture_vao_ = 0;  // no attributes: the pictures' triangles come from the vertex id
  unsigned dome_vao_ = 0;     // the sky's dome: its directions and triangles
  std::array<unsigned, 2> dome_buffers_{};
  int sky_index_count_ = 0, sky_cap_count_ = 0;  // of the dome's indices, and of those the cap's
  unsigned clouds_ = 0;                          // the clouds' noise, a tile the sky repeats
  std::array<unsigned, kMeshes> vao_{};
  std::array<unsigned, kMeshes> vbo_{};
  std::array<int, kMeshes> vertex_count_{};
  unsigned instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;   // instances the buffer holds now
  std::vector<Item> items_;             // this frame's live meshes, kept for their storage
  std::optional<Instance> far_ground_;  // the ground carried on to the horizon, this frame
  // By mesh, then plain [0] and mirrored [1] (negative scale turns the winding inside out).
  // Kept between frames so that their storage is reused.
  std::array<std::array<Batch, 2>, kMeshes> batches_;
  Target scaled_;              // the 3D view below full scale (or at it, when the window has no depths)
  bool window_depth_ = false;  // the window has depths: at full scale the view is drawn straight into it
  // Depth only, textures: the shadows of what stands still, drawn again only when that changes
  // or the machine has gone far; and the map the view reads, the same with what moves drawn over it.
  Target shadow_, moving_shadow_;
  struct {
    glm::mat4 light_view_projection{1.0f};
    glm::vec3 centre{0.0f};   // of the box, in the light's view
    std::uint64_t still = 0;  // which still casters the map holds
    bool valid = false;
    glm::ivec4 moving_area{0};  // texels (x0, y0, x1, y1) of the read map that hold what moves; empty: none
    int frame = 0;
  } shadow_state_;
  // Each mesh's pose when it last counted as at rest, and for how many frames it has stayed there.
  struct Rest {
    glm::mat4 model;
    int still_frames;
    std::uint32_t seen;  // the frame it was last collected in
  };
  std::unordered_map<const MeshRenderer*, Rest> rest_;
  std::uint64_t gathered_ = 0;  // which items the last gather() took, as a sum of their mixed addresses and kinds
  std::uint32_t frame_count_ = 0;
  Target map_cache_;
  struct {
    glm::vec3 centre{0.0f};
    float metres = 0.0f;  // across the kept picture
    int age = 0;          // frames since it was drawn
    bool valid = false;
  } map_cache_state_;
  Ref<Minimap> last_map_;
  glm::vec3 last_map_centre_{0.0f};
  std::string screenshot_path_;
  std::optional<bool> screenshot_result_;
};

}  // namespace gw
