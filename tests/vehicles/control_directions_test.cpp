// Every arm control moves its part the way its label says, on every machine that has it: held
// for a moment from the level's start, on screen and by key, the tool goes up, out or left as
// the driving camera shows it, and the opposite control brings it back the other way. Only the
// machine being driven answers; a parked one keeps its pose whatever the player holds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "game_test_support.hpp"
#include "platform/input/input.hpp"
#include "platform/input/keyboard_feeder.hpp"
#include "vehicles/excavator_control.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

struct Machine {
  const char* title;
  int level;
  const char* root;    // the machine
  const char* tool;    // its tool, below the root
  const char* camera;  // the camera that follows it
  const char* panel;   // the arm panel shown for it
};

const Machine kMachines[] = {
    {"career", 1, "/Machines/Excavator", "Body/Boom/Arm/Bucket", "/Cameras/ExcavatorCam", "ExcCtrl"},
    {"career", 6, "/Machines/Jaws", "Body/Boom/Arm/Jaw", "/Cameras/JawsCam", "ExcCtrl"},
    {"career", 11, "/Machines/Planner", "Body/Boom/Arm/PlannerHead", "/Cameras/PlannerCam", "ExcCtrl"},
    {"career", 16, "/Machines/Driller", "Body/Boom/Arm/Drill", "/Cameras/DrillerCam", "ExcCtrl"},
    {"pipeline", 2, "/Machines/MobileMagnetCrane", "Body/Boom/Jib/Tip/Magnet", "/Cameras/MobileMagnetCraneCam",
     "ExcCtrl"},
    {"pipeline", 5, "/Machines/MagnetPicker", "Piston/Tip/Magnet", "/Cameras/MagnetPickerCam", "PickerCtrl"},
};

// Which way the label says the tool goes.
enum class Way { Up, Down, Out, In, Left, Right };

struct Control {
  const char* button;  // under the panel; "" where the panel has none
  SDL_Keycode key;
  Way way;
};

const std::vector<Control> kArmControls = {
    {"SwingLeft", SDLK_j, Way::Left},  {"SwingRight", SDLK_l, Way::Right}, {"Boom/Plus", SDLK_i, Way::Up},
    {"Boom/Minus", SDLK_k, Way::Down}, {"Arm/Plus", SDLK_o, Way::Out},     {"Arm/Minus", SDLK_u, Way::In},
};
const std::vector<Control> kPickerControls = {{"Up", SDLK_i, Way::Up}, {"Down", SDLK_k, Way::Down}};

const char* name(Way w) {
  switch (w) {
    case Way::Up: return "up";
    case Way::Down: return "down";
    case Way::Out: return "out";
    case Way::In: return "in";
    case Way::Left: return "left";
    case Way::Right: return "right";
  }
  return "?";
}

SDL_Event key_event(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}

class ControlDirections : public gw::test::GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    engine.input().reset();
    engine.add_system(&ui);
  }
  void TearDown() override {
    engine.remove_system(&ui);
    GameFixture::TearDown();
  }

  void start(const Machine& m) {
    store_progress(m.level, m.level);
    load(m.title);
    run_frames(30);  // the set-up has run, the camera has settled behind the machine
  }
  void run_frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(gw::test::kFrame);
  }
  glm::vec3 tool(const Machine& m) { return obj(std::string(m.root) + "/" + m.tool).transform().world_position(); }
  // Every part's pose under the machine, to start each hold from the level's start.
  void snapshot(gw::SceneObject& o) {
    for (const auto& c : o.children()) {
      poses_.push_back(
          {gw::Ref<gw::SceneObject>(c.get()), c->transform().local_position(), c->transform().local_euler()});
      snapshot(*c);
    }
  }
  void restore() {
    for (const auto& p : poses_) {
      p.part->transform().set_local_position(p.position);
      p.part->transform().set_local_euler(p.euler);
    }
  }
  // How far the tool moved the control's way while it was held for a third of a second.
  float moved_along(const Machine& m, Way way, const std::function<void(bool)>& hold) {
    restore();
    run_frames(1);
    const gw::Transform& cam = obj(m.camera).transform();
    const glm::vec3 right = cam.world_rotation() * glm::vec3(1, 0, 0);
    const glm::vec3 machine = obj(m.root).transform().world_position();
    const glm::vec3 before = tool(m);
    hold(true);
    run_frames(20);
    hold(false);
    run_frames(1);
    const glm::vec3 after = tool(m);
    auto reach = [&](glm::vec3 p) { return glm::length(glm::vec2(p.x - machine.x, p.z - machine.z)); };
    switch (way) {
      case Way::Up: return after.y - before.y;
      case Way::Down: return before.y - after.y;
      // Reaching out takes the tool farther or higher (a crane's jib lying level rises as it
      // reaches); pulling in, the other way.
      case Way::Out: return (reach(after) - reach(before)) + (after.y - before.y);
      case Way::In: return (reach(before) - reach(after)) + (before.y - after.y);
      case Way::Left: return glm::dot(before - after, right);
      case Way::Right: return glm::dot(after - before, right);
    }
    return 0.0f;
  }

  struct Pose {
    gw::Ref<gw::SceneObject> part;
    glm::vec3 position, euler;
  };
  std::vector<Pose> poses_;
  gw::UiSystem ui{engine};
};

TEST_F(ControlDirections, EveryArmButtonAndKeyMovesTheToolTheWayItsLabelSays) {
  for (const Machine& m : kMachines) {
    SCOPED_TRACE(std::string(m.title) + " level " + std::to_string(m.level));
    start(m);
    poses_.clear();
    snapshot(obj(m.root));
    const std::string panel = std::string("/Canvas/pnGamePlay/") + m.panel + "/";
    ASSERT_TRUE(obj("/Canvas/pnGamePlay/" + std::string(m.panel)).active_in_hierarchy());
    gw::KeyboardFeeder keys(engine.input());
    for (const Control& c : std::string(m.panel) == "PickerCtrl" ? kPickerControls : kArmControls) {
      SCOPED_TRACE(std::string(c.button) + " goes " + name(c.way));
      const auto r = ui.rect_of(obj(panel + c.button));
      ASSERT_TRUE(r.has_value()) << "the button is on screen";
      const float by_button = moved_along(m, c.way, [&](bool down) {
        if (down) ui.pointer_down(7, r->center());
        else ui.pointer_up(7, r->center());
      });
      EXPECT_GT(by_button, 0.05f) << "on screen";
      const float by_key = moved_along(m, c.way, [&](bool down) { keys.handle_event(key_event(c.key, down)); });
      EXPECT_GT(by_key, 0.05f) << "key " << SDL_GetKeyName(c.key);
    }
  }
}

TEST_F(ControlDirections, TheBucketButtonsTurnTheToolWhereItTurnsAndAreHiddenWhereNot) {
  for (const Machine& m : kMachines) {
    if (std::string(m.panel) != "ExcCtrl") continue;
    SCOPED_TRACE(std::string(m.title) + " level " + std::to_string(m.level));
    start(m);
    gw::SceneObject& bucket = obj("/Canvas/pnGamePlay/ExcCtrl/Bucket");
    const bool turns = std::string(m.title) == "career";  // the crane's magnet hangs, it does not turn
    EXPECT_EQ(bucket.active_in_hierarchy(), turns);
    if (!turns) continue;
    gw::Transform& hand = obj(std::string(m.root) + "/" + m.tool).transform();
    for (const auto& [button, sign] : {std::pair{"Plus", 1.0f}, std::pair{"Minus", -1.0f}}) {
      SCOPED_TRACE(button);
      const float before = hand.local_euler().x > 180.0f ? hand.local_euler().x - 360.0f : hand.local_euler().x;
      const auto r = ui.rect_of(obj(std::string("/Canvas/pnGamePlay/ExcCtrl/Bucket/") + button));
      ASSERT_TRUE(r.has_value());
      ui.pointer_down(3, r->center());
      run_frames(600);  // long enough to reach the limit and stay there
      ui.pointer_up(3, r->center());
      run_frames(1);
      const float x = hand.local_euler().x > 180.0f ? hand.local_euler().x - 360.0f : hand.local_euler().x;
      EXPECT_GT((x - before) * sign, 10.0f) << "the tool turned";
      const auto* arm = obj(m.root).get_component<ExcavatorControl>();
      ASSERT_NE(arm, nullptr);
      EXPECT_LE(x, arm->maxHand + arm->handvalue.x + 0.01f);
      EXPECT_GE(x, arm->minHand - arm->handvalue.x - 0.01f);
    }
  }
}

// Pipeline level 1: the excavator is driven and the bulldozer waits for the worker. Holding the
// arm keys moves the excavator's arm and nothing of the bulldozer's.
TEST_F(ControlDirections, AParkedMachineKeepsItsPoseWhileTheDrivenOneAnswers) {
  start({"pipeline", 1, "/Machines/Excavator", "Body/Boom/Arm/Bucket", "/Cameras/ExcavatorCam", "ExcCtrl"});
  const char* dozer_parts[] = {"/Machines/Buldozer/Piston", "/Machines/Buldozer/Piston/PistonChild",
                               "/Machines/Buldozer/Piston/PistonChild/hand"};
  std::vector<glm::mat4> dozer_before;
  for (const char* p : dozer_parts) dozer_before.push_back(obj(p).transform().local_matrix());
  const glm::vec3 boom_before = obj("/Machines/Excavator/Body/Boom").transform().local_euler();
  gw::KeyboardFeeder keys(engine.input());
  for (const SDL_Keycode k : {SDLK_i, SDLK_o, SDLK_m, SDLK_j}) {
    keys.handle_event(key_event(k, true));
    run_frames(20);
    keys.handle_event(key_event(k, false));
  }
  run_frames(1);
  EXPECT_NE(obj("/Machines/Excavator/Body/Boom").transform().local_euler(), boom_before)
      << "the driven machine answers";
  for (std::size_t i = 0; i < dozer_before.size(); ++i)
    EXPECT_EQ(obj(dozer_parts[i]).transform().local_matrix(), dozer_before[i]) << dozer_parts[i];
}

}  // namespace
