// The game window: what it opens as, how its events reach the game, and how it fails when there
// is no video at all.
#include "platform/window/window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/input/input.hpp"
#include "render_test_support.hpp"

namespace {

TEST(Window, OpensLandscape1280x720WithACoreContextOfAtLeast33) {
  GW_OPEN_TEST_WINDOW_OR_SKIP(w);
  EXPECT_STREQ(w->video_driver(), "offscreen");
  EXPECT_EQ(w->size(), glm::ivec2(1280, 720));
  EXPECT_EQ(w->drawable_size(), glm::ivec2(1280, 720));
  // epoxy gives ten times the major version plus the minor one, so 33 means OpenGL 3.3.
  EXPECT_GE(epoxy_gl_version(), 33) << w->gl_version();
  // Starts at 0 so that a query that fails leaves no profile bit set and the check below fails.
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << w->gl_version();
  EXPECT_FALSE(w->fullscreen());

  w->set_size(960, 540);
  EXPECT_EQ(w->size(), glm::ivec2(960, 540));
  EXPECT_EQ(w->drawable_size(), glm::ivec2(960, 540));
}

// The event starts zeroed, and its type and state are set together so that they agree. `repeat`
// marks the further key-downs that a held key sends.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = k;
  return e;
}

SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

SDL_Event close_window(Uint32 id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = id;
  return e;
}

struct EventCase {
  const char* name;
  // A function and not a ready list, because the window's id is not known until the test has
  // opened the window. The lambdas in the table capture nothing, so they convert to this pointer.
  std::vector<SDL_Event> (*events)(Uint32 window_id);
  bool quit;
  bool fullscreen;
  // With 0 neither of the two keys the test looks at may read as pressed.
  int key_pressed;  // an Input key code that reads pressed after the events, or 0
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

const EventCase kEventCases[] = {
    {"QuitAsksTheAppToQuit", [](Uint32) { return std::vector<SDL_Event>{quit()}; }, true, false, 0},
    {"ClosingTheWindowAsksTheAppToQuit", [](Uint32 id) { return std::vector<SDL_Event>{close_window(id)}; }, true,
     false, 0},
    {"F11GoesFullscreen",
     [](Uint32) {
       return std::vector<SDL_Event>{key(SDLK_F11, true), key(SDLK_F11, false)};
     },
     false, true, 0},
    {"F11TwiceComesBack",
     [](Uint32) {
       return std::vector<SDL_Event>{key(SDLK_F11, true), key(SDLK_F11, false), key(SDLK_F11, true),
                                     key(SDLK_F11, false)};
     },
     false, false, 0},
    {"HeldF11RepeatingDoesNotFlicker",
     [](Uint32) {
       // Two key-downs with no key-up between them, the second marked as a repeat. If repeats
       // toggled as well, the window would be back out of fullscreen at the end.
       return std::vector<SDL_Event>{key(SDLK_F11, true), key(SDLK_F11, true, true)};
     },
     false, true, 0},
    {"LettersReachInput", [](Uint32) { return std::vector<SDL_Event>{key(SDLK_e, true)}; }, false, false, 'e'},
    {"DigitsReachInput",
     [](Uint32) {
       // Pressed and let go before `sample` runs once: the press must still be seen, though the
       // key is already up by then.
       return std::vector<SDL_Event>{key(SDLK_7, true), key(SDLK_7, false)};
     },
     false, false, '7'},
};

class WindowEventTest : public testing::TestWithParam<EventCase> {};

TEST_P(WindowEventTest, Handled) {
  const EventCase& c = GetParam();
  GW_OPEN_TEST_WINDOW_OR_SKIP(w);
  // The quit request belongs to the whole process, so it is cleared before the events and again at
  // the end, or one case would leak into the next.
  gw::App::clear_quit();
  gw::Input input;
  w->deliver_keys_to(input);
  SDL_PumpEvents();
  // Pumping first brings waiting system events into the queue, where the flush can drop them. Any
  // left over would turn up in `heard` and break the comparison with `pushed`.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever opening the window queued
  std::vector<Uint32> heard;
  w->set_event_listener([&](const SDL_Event& e) { heard.push_back(e.type); });
  auto events = c.events(SDL_GetWindowID(w->sdl_window()));
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  w->poll_events();
  // Has to follow `poll_events`, which is what hands the keys to the input.
  input.sample();

  EXPECT_EQ(gw::App::quit_requested(), c.quit);
  EXPECT_EQ(w->fullscreen(), c.fullscreen);
  // Compares the window's own answer with SDL's flags, so a state that is merely remembered and
  // not applied is caught.
  EXPECT_EQ(w->fullscreen(), (SDL_GetWindowFlags(w->sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
  for (int k : {int('e'), int('7')}) EXPECT_EQ(input.key_pressed(k), k == c.key_pressed) << char(k);
  std::vector<Uint32> pushed;
  for (const SDL_Event& e : events) pushed.push_back(e.type);
  EXPECT_EQ(heard, pushed) << "the listener hears every event";
  gw::App::clear_quit();
}

INSTANTIATE_TEST_SUITE_P(Events, WindowEventTest, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& i) { return std::string(i.param.name); });

// The probe window is closed again before the loop starts; it skips the test where no window can
// be had. The rows then show that the offscreen option wins over a driver that does not exist, and
// that without the option the environment decides.
TEST(Window, VideoDriverChoice) {
  { GW_OPEN_TEST_WINDOW_OR_SKIP(probe); }
  struct Case {
    const char* env_driver;
    bool offscreen_option;
    bool opens;
  };
  for (const Case& c :
       {Case{"no-such-driver", true, true}, Case{"no-such-driver", false, false}, Case{"offscreen", false, true}}) {
    SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + c.env_driver + (c.offscreen_option ? ", offscreen option" : ""));
    // Changes the environment of the whole test process, which is why the test ends by choosing
    // the offscreen video again.
    setenv("SDL_VIDEODRIVER", c.env_driver, 1);
    gw::WindowOptions o;
    o.offscreen = c.offscreen_option;
    o.vsync = false;
    std::string error;
    auto w = gw::Window::open(o, &error);
    EXPECT_EQ(w != nullptr, c.opens) << error;
    if (w) {
      EXPECT_STREQ(w->video_driver(), "offscreen");
    } else {
      EXPECT_NE(error.find("cannot start video"), std::string::npos) << error;
    }
  }
  gw::test::use_offscreen_video();
}

}  // namespace
