/*
 * Builds test ads out of ordinary scene objects and runs their timers. open() creates a root
 * object with a canvas, stores the look on the TestAdScreen component and then calls the builder
 * for its kind. on_frame adds up real time, ends the countdown and closes a screen that has an
 * auto-close time. The buttons call Close and Click by name, and those pass the news to the hooks
 * of the network that opened the screen. closing_ is set once and stops all later work.
 */
#include "platform/adnet/test_ad_screen.hpp"

#include <algorithm>
#include <cmath>

#include "platform/adnet/ad_networks.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace gw::adnet {
namespace {

// The test-ad colours: a dark backdrop and the magenta that marks everything a test mode shows.
constexpr glm::vec3 kBackdrop{0.07f, 0.07f, 0.09f};
constexpr glm::vec3 kMark{0.93f, 0.18f, 0.62f};
constexpr glm::vec3 kWhite{1.0f};

// Test ads draw over everything the game shows, later ones over earlier ones.
constexpr int kFirstSortingOrder = 10000;
// Goes up by one for each screen and is not lowered when one closes: the first gets 10000, the
// second 10001.
int g_next_sorting_order = kFirstSortingOrder;

// An element of `box` reference pixels whose centre is `centre` from its parent's centre, y up.
SceneObject& add_child(SceneObject& parent, const std::string& name, glm::vec2 centre, glm::vec2 box) {
  SceneObject& o = parent.engine().create_object(name);
  o.set_parent(&parent, false);
  o.transform().set_local_position({centre.x, centre.y, 0});
  RectTransform& r = o.add_component<RectTransform>();
  // RectTransform offsets run downwards, the opposite of `centre`, so the sign of y flips: a label
  // at 250 above the centre gets the offset -250.
  r.set_offset({centre.x, -centre.y});
  r.set_size(box);
  return o;
}

Text& add_text(SceneObject& parent, const std::string& name, glm::vec2 centre, std::string text, float size,
               glm::vec3 color = kWhite) {
  // The box is 1200 wide, which leaves 40 at either side of the reference screen, and 1.6 times
  // the text size high: size 20 gives 32.
  Text& t = add_child(parent, name, centre, {TestAdScreen::kReferenceWidth - 80, size * 1.6f}).add_component<Text>();
  t.text = std::move(text);
  t.size = size;
  t.color = color;
  return t;
}

}  // namespace

TestAdScreen& TestAdScreen::open(Kind kind, Look look) {
  Engine& engine = AdNetworks::get().engine();
  SceneObject& root = engine.create_object(look.network + " " + look.format + " (test ad)");
  engine.keep_across_loads(root);
  Canvas& canvas = root.add_component<Canvas>();
  canvas.sorting_order = g_next_sorting_order++;
  canvas.area = "screen";  // over everything, banners included; a banner sets its own edge
  RectTransform& whole = root.add_component<RectTransform>();
  whole.anchor_min = {0, 0};
  whole.anchor_max = {1, 1};
  whole.set_size({0, 0});
  TestAdScreen& s = root.add_component<TestAdScreen>();
  // Both are set before building, because the builders read look_. The argument is moved from
  // here, so the code below uses s.look_.
  s.kind_ = kind;
  s.look_ = std::move(look);
  if (kind == Kind::FullScreen) s.build_full_screen();
  else s.build_banner();
  log::write("test ad shown: " + s.look_.network + " " + s.look_.format);
  return s;
}

std::string TestAdScreen::label() const { return "TEST AD \u00b7 " + look_.network + " " + look_.format; }

void TestAdScreen::build_full_screen() {
  SceneObject& root = object();
  Image& backdrop = root.add_component<Image>();
  backdrop.color = kBackdrop;
  backdrop.alpha = 0.94f;
  add_text(root, "Label", {0, 250}, label(), 56, kMark);
  add_text(root, "Detail", {0, 180}, look_.detail, 24);
  if (look_.countdown_seconds > 0) countdown_ = Ref<Text>(&add_text(root, "Countdown", {0, 0}, "", 40));

  // The centre lands at (550, 310). With a 150 x 64 box the button ends 15 pixels from the right
  // edge and 18 from the top of the reference screen.
  SceneObject& close = add_child(root, "Close", {kReferenceWidth / 2 - 90, kReferenceHeight / 2 - 50}, {150, 64});
  Image& face = close.add_component<Image>();
  face.color = kMark;
  Button& b = close.add_component<Button>();
  // The click goes to the root, where the TestAdScreen component sits, not to the button's own
  // object. "Close" must match the name registered at the end.
  b.target = Ref<SceneObject>(&root);
  b.on_click = "Close";
  b.hotkey = "Escape";  // as a phone's back button closes an ad
  add_text(close, "Label", {0, 0}, "Close", 28);
  close_button_ = Ref<SceneObject>(&close);
  if (look_.countdown_seconds > 0) {
    // Hidden until on_frame sees the countdown end. An ad without a countdown can be closed from
    // the start.
    close.set_active(false);
    countdown_->text = "Ad ends in " + std::to_string(static_cast<int>(std::ceil(look_.countdown_seconds))) + " s";
  }
  // A tap anywhere else on the ad is a click on it.
  Button& tap = root.add_component<Button>();
  tap.on_click = "Click";
}

void TestAdScreen::build_banner() {
  SceneObject& root = object();
  const AdPosition p = look_.banner_position;
  const bool top = p == AdPosition::Top || p == AdPosition::TopLeft || p == AdPosition::TopRight;
  const bool bottom = p == AdPosition::Bottom || p == AdPosition::BottomLeft || p == AdPosition::BottomRight;
  const bool left = p == AdPosition::TopLeft || p == AdPosition::BottomLeft;
  const bool right = p == AdPosition::TopRight || p == AdPosition::BottomRight;
  // A banner in the middle of the screen keeps no band: it covers what is there, as it would.
  root.get_component<Canvas>()->area = top ? "top" : bottom ? "bottom" : "screen";
  // Anchors run from 0 at the left and top to 1 at the right and bottom. The same point serves as
  // anchor and pivot, so the strip grows inwards: TopRight gives (1, 0), and its top right corner
  // sits in the screen's corner.
  const float x = left ? 0.0f : right ? 1.0f : 0.5f;
  const float y = top ? 0.0f : bottom ? 1.0f : 0.5f;
  // The strip then stretches between anchors 0 and 1, and its own width of 0 adds nothing to that.
  const bool whole_width = look_.banner_size.x <= 0;
  SceneObject& strip = engine().create_object("Strip");
  strip.set_parent(&root, false);
  RectTransform& r = strip.add_component<RectTransform>();
  r.anchor_min = {whole_width ? 0.0f : x, y};
  r.anchor_max = {whole_width ? 1.0f : x, y};
  r.pivot = {x, y};
  r.set_offset({0, 0});
  r.set_size({whole_width ? 0.0f : look_.banner_size.x, look_.banner_size.y});
  Image& face = strip.add_component<Image>();
  face.color = kMark;
  Button& tap = strip.add_component<Button>();
  tap.target = Ref<SceneObject>(&root);
  tap.on_click = "Click";
  add_text(strip, "Label", {0, 0}, label() + "  " + look_.detail, 20, kBackdrop);
}

void TestAdScreen::set_visible(bool on) { object().set_active(on); }

// False for banners, which have no Close button, although Close() still takes them down.
bool TestAdScreen::can_close() const {
  return kind_ == Kind::FullScreen && close_button_ && close_button_->active_self();
}

double TestAdScreen::seconds_left() const {
  if (look_.countdown_seconds <= 0 || played_) return 0;
  return std::max(0.0, look_.countdown_seconds - shown_for_);
}

void TestAdScreen::on_frame() {
  if (closing_) return;
  shown_for_ += engine().time().unscaled_delta();
  if (look_.countdown_seconds > 0 && !played_) {
    const double left = look_.countdown_seconds - shown_for_;
    // The tolerance absorbs rounding in the summed frame times, which could otherwise cost one
    // more frame.
    if (left <= 1e-9) {
      // Set before on_played is called, so the end of the video is reported once.
      played_ = true;
      if (countdown_) countdown_->text = "Ad finished";
      gw::set_active(close_button_, true);
      if (on_played) on_played();
    } else if (countdown_) {
      // Rounded up, so 4.2 seconds left reads as 5 and the text does not show 0 while time
      // remains.
      countdown_->text = "Ad ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    }
  }
  if (look_.auto_close_seconds > 0 && shown_for_ + 1e-9 >= look_.auto_close_seconds) Close();
}

void TestAdScreen::Close() {
  if (closing_) return;
  // Guards against a second call, such as on_played closing the screen just before the auto-close
  // check runs; on_closed is then posted once.
  closing_ = true;
  log::write("test ad closed: " + look_.network + " " + look_.format);
  engine().destroy(object());
  if (on_closed) AdNetworks::of(engine()).post(0, on_closed);
}

void TestAdScreen::Click() {
  if (closing_) return;
  if (on_clicked) on_clicked();
}

// The buttons find these methods by the strings given here, so a name changed here must change in
// on_click too.
GW_COMPONENT(TestAdScreen, [](TypeBuilder<TestAdScreen>& t) {
  t.method("Close", &TestAdScreen::Close);
  t.method("Click", &TestAdScreen::Click);
});

}  // namespace gw::adnet
