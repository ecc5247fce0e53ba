#pragma once
// Draws the scene into the window: every live MeshRenderer, seen through the active Camera,
// lit by one sun with ambient light and faded into the sky with distance; then the minimap in
// the top-right corner when the scene has one with a target.
//
// World axes: X right, Y up, Z forward (left-handed), the way the level layouts and vehicle rigs
// are authored; a camera looks along its object's forward (+Z) with its up (+Y) at the top of
// the screen.
//
// As an EngineSystem: draw_scene() at the drawing step of each frame, present() after the UI
// pass. The window's GL context must be current while a Renderer exists.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/minimap.hpp"
#include "platform/render/pixel_buffer.hpp"

namespace gw {

class Camera;
class Window;

class Renderer : public EngineSystem {
public:
  struct Settings {
    glm::vec3 sky_color{0.56f, 0.74f, 0.90f};   // the clear colour, and the fog's: far things fade into the sky
    glm::vec3 sun_direction{0.35f, -1.0f, 0.55f}; // the way sunlight travels (any length)
    glm::vec3 sun_color{0.62f, 0.60f, 0.56f};
    glm::vec3 ambient{0.42f, 0.44f, 0.48f};       // light on faces turned away from the sun
    float fog_start = 80.0f;                       // metres from the camera where fog begins
    float fog_end = 500.0f;                        // metres from the camera where only sky is left
    glm::vec3 minimap_border{0.96f, 0.96f, 0.92f};
    glm::vec3 minimap_background{0.20f, 0.23f, 0.25f};  // where the map shows no ground
  };

  // A screen area in pixels, x to the right and y down from the top-left corner.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  };

  struct FrameStats {
    int meshes_drawn = 0;        // in the main view
    bool minimap_drawn = false;
    int minimap_icons_drawn = 0;  // live MinimapIcons drawn as dots on the minimap
    bool default_view = false;   // no active camera: the fallback view was used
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
  const FrameStats& last_frame() const { return stats_; }

  void draw_scene() override;
  void present() override;  // a requested screenshot is taken first, then the frame is shown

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

  void collect(const Engine& engine);
  void upload_instances();
  void draw_batches(const View& v);
  // Draws every live MinimapIcon as a flat dot of its colour, above everything else the map shows.
  void draw_minimap_icons(const Engine& engine, const View& top);
  std::optional<glm::vec3> minimap_centre(const Engine& engine, Minimap*& map);

  static constexpr std::size_t kKinds = MeshBuilder::kAll.size();

  Window& window_;
  Settings settings_;
  FrameStats stats_;
  unsigned program_ = 0;
  std::array<unsigned, kKinds> vao_{};
  std::array<unsigned, kKinds> vbo_{};
  std::array<int, kKinds> vertex_count_{};
  unsigned instance_vbo_ = 0;
  std::size_t instance_capacity_ = 0;  // instances the buffer holds now
  // By mesh kind, then plain [0] and mirrored [1] (negative scale turns the winding inside out).
  // Kept between frames so that their storage is reused.
  std::array<std::array<Batch, 2>, kKinds> batches_;
  struct {
    int view_projection, to_sun, sun_color, ambient, fog_color, fog, eye;
  } loc_{};
  Ref<Minimap> last_map_;
  glm::vec3 last_map_centre_{0.0f};
  std::string screenshot_path_;
  std::optional<bool> screenshot_result_;
};

}  // namespace gw
