/*
 * Keeps the splash flags and one banner entry per screen edge in a single StartApp object held in
 * a slot of AdNetworks. AddBanner enters the banner at once and posts its load; the posted
 * callback finds the entry again by position and id and opens a TestAdScreen for it. RemoveBanner
 * closes that screen and drops the entry. The static methods all reach the shared state through
 * self().
 */
#include "platform/adnet/start_app.hpp"

#include <memory>

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/screen_orientation.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/core/log.hpp"

namespace gw::adnet {
namespace {
constexpr float kBannerHeight = 50;  // reference pixels
const char* type_name(StartApp::BannerType t) {
  switch (t) {
    case StartApp::BannerType::Automatic: return "automatic";
    case StartApp::BannerType::Standard: return "standard";
    case StartApp::BannerType::ThreeD: return "3D";
  }
  return "?";
}
}  // namespace

StartApp& StartApp::self() {
  std::shared_ptr<void>& slot = AdNetworks::get().slot(typeid(StartApp));
  if (!slot) slot = std::make_shared<StartApp>();
  return *std::static_pointer_cast<StartApp>(slot);
}

void StartApp::ShowSplash() {
  StartApp& s = self();
  if (s.splash_asked_) return;
  // Set before the failure check, so a splash that fails is not tried again on a later ask.
  s.splash_asked_ = true;
  const NetworkMode m = AdNetworks::get().mode_for("startapp", "splash");
  if (!m.fail_message.empty()) {
    log::write("StartApp test mode: splash failed: " + m.fail_message);
    return;
  }
  s.splash_shown_ = true;
  TestAdScreen::Look look{"StartApp", "splash", "closes by itself"};
  look.auto_close_seconds = m.show_seconds;
  TestAdScreen::open(TestAdScreen::Kind::FullScreen, look);
}

bool StartApp::splash_shown() { return self().splash_shown_; }

void StartApp::AddBanner(BannerType type, BannerPosition position) {
  StartApp& s = self();
  if (auto old = s.banners_.find(position); old != s.banners_.end()) {
    // A replacement, not a removal the game asked for.
    if (TestAdScreen* screen = old->second.screen.get()) screen->Close();
    s.banners_.erase(old);
  }
  // Counts every request, replacements included, while removed_ counts only RemoveBanner calls
  // that found a banner. Adding twice at one edge and removing once gives 2 and 1.
  ++s.added_;
  const std::uint64_t id = ++s.next_id_;
  s.banners_[position] = Banner{type, id, {}};
  AdNetworks& n = AdNetworks::get();
  n.count_load("startapp.banner");
  const NetworkMode m = n.mode_for("startapp", "banner");
  const std::string failure = m.fail_message;
  // Held weakly, so a load still pending does not keep the state alive after its slot is dropped.
  std::weak_ptr<void> state = n.slot(typeid(StartApp));
  n.post(m.load_seconds, [state, position, id, failure] {
    auto held = state.lock();
    if (!held) return;
    StartApp& me = *std::static_pointer_cast<StartApp>(held);
    auto it = me.banners_.find(position);
    // If banner 1 is replaced by banner 2 before its load ends, the first callback finds id 2 at
    // the edge and stops, so only one screen opens.
    if (it == me.banners_.end() || it->second.id != id) return;
    if (!failure.empty()) {
      log::write("StartApp test mode: banner failed to load: " + failure);
      // The entry stays after a failure: IsBannerExist remains true while banner_screen returns
      // null.
      return;
    }
    // Laid out for the window as it is now: across the whole width at its edge.
    const glm::ivec2 window = ScreenOrientation::window_size();
    TestAdScreen::Look look{
        "StartApp", "banner",
        std::string(type_name(it->second.type)) + " " + (position == BannerPosition::Top ? "top" : "bottom") + " for " +
            ScreenOrientation::name() + " " + std::to_string(window.x) + "x" + std::to_string(window.y)};
    look.banner_position = position == BannerPosition::Top ? AdPosition::Top : AdPosition::Bottom;
    // Zero width makes the strip span the whole window.
    look.banner_size = {0, kBannerHeight};
    it->second.screen = Ref<TestAdScreen>(&TestAdScreen::open(TestAdScreen::Kind::Banner, look));
  });
}

void StartApp::RemoveBanner(BannerPosition position) {
  StartApp& s = self();
  auto it = s.banners_.find(position);
  if (it == s.banners_.end()) return;
  if (TestAdScreen* screen = it->second.screen.get()) screen->Close();
  s.banners_.erase(it);
  ++s.removed_;
}

bool StartApp::IsBannerExist(BannerPosition position) { return self().banners_.count(position) > 0; }
int StartApp::banners_added() { return self().added_; }
int StartApp::banners_removed() { return self().removed_; }

TestAdScreen* StartApp::banner_screen(BannerPosition position) {
  StartApp& s = self();
  auto it = s.banners_.find(position);
  return it == s.banners_.end() ? nullptr : it->second.screen.get();
}

}  // namespace gw::adnet
