// The buttons of every scene of both titles are ones a player can see and press.
#include <gtest/gtest.h>

#include "game_test_support.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_layout.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

class SceneButtons : public gw::test::GameFixture {};

TEST_F(SceneButtons, EveryButtonIsOnACanvasAndTheShownOnesCanBeTapped) {
  for (const char* title : {"career", "pipeline"}) {
    const auto t = Title::load(GW_ASSETS_DIR, title);
    ASSERT_TRUE(t.has_value());
    for (const auto& entry : t->build_list) {
      SCOPED_TRACE(std::string(title) + " " + entry.name);
      ASSERT_NO_FATAL_FAILURE(load(title, entry.name));
      gw::UiSystem ui(engine);
      for (const gw::Button* b : engine.find_components<gw::Button>(true)) {
        bool on_canvas = false;
        for (const gw::SceneObject* o = &b->object(); o && !on_canvas; o = o->parent())
          on_canvas = o->get_component<gw::Canvas>() != nullptr;
        EXPECT_TRUE(on_canvas) << b->object().path() << " is never drawn";
      }
      // Those shown at the start: where a finger lands on one, it is that button that is pressed.
      for (const auto& e : ui.layout()) {
        if (gw::UiLayout::clickable(e)) {
          EXPECT_EQ(ui.control_at(e.rect.center()), e.button) << e.object->path() << " is covered";
        }
      }
    }
  }
}

}  // namespace
