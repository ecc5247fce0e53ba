#pragma once
// The remote ad switch: reads the ad-switch feed once per run and records in adsEnabling
// whether the entry of the running application allows ads. True unless that entry's
// `adsEnabled` text is exactly "false"; true when the feed cannot be read or does not list the
// application within its count. Nothing in the game honours it yet; it is published for
// whatever wants to.
//
// The first instance made survives scene loads; later copies destroy their own object as they
// are made.

#include <string>
#include <vector>

#include "platform/core/ref.hpp"
#include "promo/feed_reader.hpp"

class OrvexServerAds : public FeedReader {
public:
  OrvexServerAds() : FeedReader(Feed::AdSwitch) {}

  bool adsEnabling = true;                   // the result: ads are enabled for this application
  static gw::Ref<OrvexServerAds> _instance;  // the one that lives for the run
  std::string promoText;                     // the bundleId of the last entry compared
  std::string adsValue;                      // the adsEnabled text of this application's entry

  static double pickGame;  // the lookup counter; the feed is read once per run

  // The surviving instance, as set when it was created; null when there is none.
  static OrvexServerAds* Instance();
  // The same, asked from a scene of `engine`: when none is set yet, the first one in that
  // engine's scene, which is then kept across loads.
  static OrvexServerAds* of(gw::Engine& engine);

  void on_create() override;
  void on_start() override;

  // The own-entry lookup: the k-th entry (from 1) is compared with the smaller of k and the
  // count; the first compared entry whose bundleId names the application decides.
  bool ProcessGames(const std::vector<gw::XmlElement>& nodes) override;

protected:
  std::string error_prefix() const override { return "Velka icon ERROR: "; }
};
