// The machines drawn close up: each digger's working head reads as its own in silhouette
// against the sky (bucket, jaw, planer drum, drill). The pictures of every machine are left in
// the test's folder, or in GW_LOOK_DIR when that is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/pixel_buffer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/window/window.hpp"
#include "platform/render/render_test_support.hpp"
#include "test_support.hpp"

namespace {

struct View {
  const char* name;
  const char* position;  // JSON
  const char* rotation;
};
// From the right side, level with the boom; and from the front right, a little above.
const View kSide{"side", "[10, 3.5, 4.5]", "[8, -90, 0]"};
const View kQuarter{"quarter", "[7, 5, 11]", "[22, -145, 0]"};

class MachineRender : public ::testing::Test {
protected:
  void SetUp() override {
    window_ = gw::test::open_test_window(&error_);
    if (!window_) GTEST_SKIP() << "no offscreen OpenGL context: " << error_;
    renderer_ = std::make_unique<gw::Renderer>(*window_);
    engine_.set_assets_dir(GW_ASSETS_DIR);
    if (const char* d = std::getenv("GW_LOOK_DIR")) out_ = d;
    else out_ = dir_.path();
  }
  // The prefab at the origin (nothing, for an empty string), seen from `view`, after `frames`.
  gw::PixelBuffer draw(const std::string& prefab, const View& view, int frames = 2) {
    std::string objects = R"({"name": "Camera", "position": )" + std::string(view.position) + R"(, "rotation": )" +
                          view.rotation + R"(, "components": [{"type": "Camera"}]})";
    if (!prefab.empty()) objects += R"(, {"prefab": ")" + prefab + R"(", "name": "Machine"})";
    EXPECT_TRUE(engine_.load_scene_json(R"({"objects": [)" + objects + "]}"));
    for (int i = 0; i < frames; ++i) engine_.frame(gw::test::kFrame);
    renderer_->draw_scene();
    gw::PixelBuffer p = renderer_->read_pixels();
    if (!prefab.empty()) p.save_png(out_ + "/" + prefab + "_" + view.name + ".png");
    return p;
  }
  // The pixels where something stands in front of the sky.
  static std::vector<bool> silhouette(const gw::PixelBuffer& p, const gw::PixelBuffer& sky) {
    std::vector<bool> m(static_cast<std::size_t>(p.width() * p.height()));
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const glm::ivec3 d = glm::abs(glm::ivec3(p.at(x, y)) - glm::ivec3(sky.at(x, y)));
        m[static_cast<std::size_t>(y * p.width() + x)] = d.x + d.y + d.z > 24;
      }
    return m;
  }

  std::string error_;
  gw::test::TempDir dir_{"gw-looks"};
  std::string out_;
  std::unique_ptr<gw::Window> window_;
  std::unique_ptr<gw::Renderer> renderer_;
  gw::Engine engine_;  // last, so it goes first
};

}  // namespace

TEST_F(MachineRender, EachDiggersHeadHasASilhouetteOfItsOwn) {
  const gw::PixelBuffer sky = draw("", kSide);
  const char* diggers[] = {"excavator", "jaw_excavator", "planner_excavator", "drilling_excavator"};
  std::map<std::string, std::vector<bool>> masks;
  for (const char* d : diggers) {
    masks[d] = silhouette(draw(d, kSide), sky);
    draw(d, kQuarter);
  }
  for (const char* m : {"bulldozer", "magnet_crane", "magnet_picker", "van", "loader", "concrete_mixer", "road_roller"})
    draw(m, kQuarter);
  for (const auto& [a, ma] : masks)
    for (const auto& [b, mb] : masks) {
      if (a >= b) continue;
      int differ = 0;
      for (std::size_t i = 0; i < ma.size(); ++i) differ += ma[i] != mb[i] ? 1 : 0;
      // The machines are the same but for the head, so what differs is the heads' outlines (the
      // same head twice would differ in no pixel at all).
      EXPECT_GT(differ, 1000) << a << " and " << b << " differ in " << differ << " pixels of their outline";
    }
}
