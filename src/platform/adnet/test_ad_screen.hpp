#pragma once
// What a stand-in network shows: real UI objects (Image, Text, Button) that the UI toolkit
// draws, every one marked TEST AD with the network and the format, so a test-mode ad can never
// be taken for a live one on a screenshot.
//
// A full-screen ad covers the screen with a backdrop, the label, the network's detail (the ad
// unit) and a Close button at the top right (Escape presses it). A video counts down first (real seconds, so it
// plays on while the game is paused) and shows its Close button only when it has played to the
// end. A splash can close itself after a while. A banner is a strip at its edge of the screen;
// tapping it counts as a click on the ad. A banner at the top or the bottom keeps its band of the
// screen to itself: the game's UI is laid out in the rest (Canvas::area).
//
// Layout: positions are the centre of each element in reference pixels of the 1280 x 720 UI,
// from the centre of the screen, y up; a banner hangs from its edge or corner of the screen at
// the size the network gives it. Each screen is a root object that survives scene loads
// (an interstitial asked for just before a scene change stays up over the next scene); screens
// made later are drawn over earlier ones.

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/adnet/ad_position.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Text;
}

namespace gw::adnet {

class TestAdScreen : public Component {
public:
  static constexpr float kReferenceWidth = 1280;
  static constexpr float kReferenceHeight = 720;

  enum class Kind { FullScreen, Banner };

  struct Look {
    std::string network;                           // "AdMob"
    std::string format;                            // "interstitial"
    std::string detail;                            // the ad unit, or what else tells this ad apart
    double countdown_seconds = 0;                  // videos: how long they play before they can be closed
    double auto_close_seconds = 0;                 // splash: closes itself after this long; 0: stays
    AdPosition banner_position = AdPosition::Top;  // banners: the edge or corner the strip hangs from
    glm::vec2 banner_size{0, 50};                  // reference px; 0 wide: the whole width
  };

  // Opens a new screen over everything shown so far.
  static TestAdScreen& open(Kind kind, Look look);

  // Hooks for the network that opened it, all run on the main loop.
  std::function<void()> on_played;   // a video has played to the end (before its Close shows)
  std::function<void()> on_clicked;  // the player tapped the ad itself
  std::function<void()> on_closed;   // delivered on a later frame, after the screen has gone

  void Close();  // the Close button; also the network taking a banner down
  void Click();  // a tap on the ad
  void on_frame() override;

  Kind kind() const { return kind_; }
  const Look& look() const { return look_; }
  std::string label() const;  // "TEST AD · AdMob interstitial"
  bool closing() const { return closing_; }
  bool can_close() const;       // the Close button is up
  double seconds_left() const;  // of the countdown; 0 when none is running
  void set_visible(bool on);    // banners that are hidden stay built

private:
  void build_full_screen();
  void build_banner();

  Kind kind_ = Kind::FullScreen;
  Look look_;
  double shown_for_ = 0;  // real seconds
  bool played_ = false;
  bool closing_ = false;
  Ref<Text> countdown_;
  Ref<SceneObject> close_button_;
};

}  // namespace gw::adnet
