#pragma once
// An AdMob stand-in view that sits on the screen while the game runs: the banner view and the
// native express view (the two differ in format name and size only). A view is shown from the
// moment it has loaded unless it was hidden; Hide and Show switch it without a new load, and
// showing a view that has not loaded yet shows it as soon as it has.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_position.hpp"
#include "platform/adnet/ad_request.hpp"
#include "platform/adnet/ad_size.hpp"
#include "platform/core/ref.hpp"

namespace gw::adnet {

class TestAdScreen;

class AdView : public std::enable_shared_from_this<AdView> {
public:
  virtual ~AdView();
  AdView(const AdView&) = delete;
  AdView& operator=(const AdView&) = delete;

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;  // the network's message
  AdEvent<> OnAdOpening;                         // the player tapped the ad
  AdEvent<> OnAdClosed;                          // ... and came back
  AdEvent<> OnAdLeavingApplication;              // ... which sent them out of the game

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();  // takes it off the screen for good

  bool IsLoaded() const { return loaded_; }
  bool IsShowing() const;
  const std::string& unit_id() const { return unit_; }
  const AdSize& size() const { return size_; }
  AdPosition position() const { return position_; }
  TestAdScreen* screen() const;

protected:
  AdView(std::string format, std::string unit, AdSize size, AdPosition position);

private:
  void place();

  std::string format_;  // "banner", "native_express": also the test mode's key under "admob"
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool hidden_ = false;
  bool gone_ = false;
  std::uint64_t load_ = 0;  // a later load makes the earlier one's result moot
  Ref<TestAdScreen> screen_;
};

}  // namespace gw::adnet
