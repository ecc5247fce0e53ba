/*
 * Loads a view, then keeps its screen in step with whether it is hidden or destroyed. LoadAd posts
 * its result; a success sets loaded_ and calls place, which opens a screen if there is none and
 * otherwise sets its visibility. Show goes through place too, so a view shown before its load
 * appears when the load succeeds.
 */
#include "platform/adnet/ad_view.hpp"

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace gw::adnet {

AdView::AdView(std::string format, std::string unit, AdSize size, AdPosition position)
    : format_(std::move(format)), unit_(std::move(unit)), size_(std::move(size)), position_(position) {}

AdView::~AdView() {
  if (TestAdScreen* s = screen_.get(); s && s->object().in_scene()) s->object().engine().destroy(s->object());
}

void AdView::LoadAd(const AdRequest&) {
  if (gone_) return;
  AdNetworks& n = AdNetworks::get();
  n.count_load("admob." + format_);
  const NetworkMode m = n.mode_for("admob", format_);
  const std::uint64_t load = ++load_;
  std::weak_ptr<AdView> self = weak_from_this();
  const std::string failure = unit_.empty() ? "Invalid request: the ad unit id is empty" : m.fail_message;
  n.post(m.load_seconds, [self, load, failure] {
    auto v = self.lock();
    // A result is dropped when the view is gone or a newer load has begun: after two quick calls
    // load_ is 2, so the result carrying 1 does nothing.
    if (!v || v->gone_ || v->load_ != load) return;
    if (!failure.empty()) {
      v->OnAdFailedToLoad.raise(failure);
      return;
    }
    v->loaded_ = true;
    // The screen is placed before the event, so a handler can already hide or destroy it.
    v->place();
    v->OnAdLoaded.raise();
  });
}

void AdView::place() {
  if (!loaded_ || gone_) return;
  if (TestAdScreen* s = screen_.get()) {
    s->set_visible(!hidden_);
    return;
  }
  if (hidden_) return;
  TestAdScreen::Look look;
  look.network = "AdMob";
  look.format = format_ == "banner" ? "banner" : "native express";
  look.detail = size_.name + " " + ad_position_name(position_) + " " + unit_;
  // The network's size units are taken one to one as reference pixels.
  look.banner_position = position_;
  // A width of 0 stands for the full width: a smart banner gives {0, 50}, a standard one {320,
  // 50}.
  look.banner_size = {size_.full_width ? 0.0f : static_cast<float>(size_.width), static_cast<float>(size_.height)};
  TestAdScreen& s = TestAdScreen::open(TestAdScreen::Kind::Banner, look);
  // The screen's handlers hold the view weakly; a strong hold would keep the destructor, which
  // removes the screen, from running.
  std::weak_ptr<AdView> self = weak_from_this();
  s.on_clicked = [self] {
    auto v = self.lock();
    if (!v) return;
    v->OnAdOpening.raise();
    v->OnAdLeavingApplication.raise();
    AdNetworks::get().post(0, [self] {
      if (auto back = self.lock()) back->OnAdClosed.raise();
    });
  };
  screen_ = Ref<TestAdScreen>(&s);
}

void AdView::Show() {
  hidden_ = false;
  place();
}

void AdView::Hide() {
  hidden_ = true;
  if (TestAdScreen* s = screen_.get()) s->set_visible(false);
}

void AdView::Destroy() {
  // gone_ is never cleared, so later loads and pending results are ignored.
  gone_ = true;
  loaded_ = false;
  if (TestAdScreen* s = screen_.get()) s->Close();
  screen_.reset();
}

bool AdView::IsShowing() const {
  const TestAdScreen* s = screen_.get();
  return s && !s->closing() && s->object().active_self();
}

TestAdScreen* AdView::screen() const { return screen_.get(); }

}  // namespace gw::adnet
