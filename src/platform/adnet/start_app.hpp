#pragma once
// The banner network stand-in (StartApp): a splash ad and banners at the bottom or the top of
// the screen, at most one per edge. The splash shows once per run, on the first ask: the main
// menu asks on every UI pass, and a splash is a start-up ad. A banner is laid out for the
// window as it is when the banner is added; a turned screen needs it removed and added again.

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/ref.hpp"

namespace gw::adnet {

class TestAdScreen;

class StartApp {
public:
  enum class BannerType { Automatic, Standard, ThreeD };
  enum class BannerPosition { Bottom, Top };

  static void ShowSplash();
  static bool splash_shown();  // this run

  static void AddBanner(BannerType type, BannerPosition position);  // replaces one at that edge
  static void RemoveBanner(BannerPosition position);
  static bool IsBannerExist(BannerPosition position);  // added and not removed, loaded or not
  static int banners_added();
  static int banners_removed();
  static TestAdScreen* banner_screen(BannerPosition position);

private:
  struct Banner {
    BannerType type = BannerType::Automatic;
    std::uint64_t id = 0;      // a banner added later at the same edge makes this one's load moot
    Ref<TestAdScreen> screen;  // once loaded
  };
  bool splash_asked_ = false;
  bool splash_shown_ = false;
  std::map<BannerPosition, Banner> banners_;
  std::uint64_t next_id_ = 0;
  int added_ = 0, removed_ = 0;
  static StartApp& self();
};

}  // namespace gw::adnet
