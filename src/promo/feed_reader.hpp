#pragma once
// What the four readers of the maker's XML feeds share: the feed addresses, the fetch and the
// reading of `count` elements. The feed is a `games` root with `count` and `game` children:
//
//   <games>
//     <count id="3"/>
//     <game id="1"><promoText>Road Paver</promoText><thumbURL>...</thumbURL><Link>...</Link></game>
//     ...
//   </games>
//
// (the ad-switch feed's entries carry `bundleId` and `adsEnabled` instead).
//
// Feed addresses come from the title's settings (assets/titles/<title>.json, "settings"):
//   promo_feed_host      promotion feed host          (default "file:feeds")
//   promo_feed_path_ios / promo_feed_path_android / promo_feed_path_web
//                        its paths ("/Int_Kivo_Apple.xml", "/Int_Kivo_Google.xml" twice)
//   ad_switch_feed_host  ad-switch feed host          (default "file:feeds")
//   ad_switch_feed_path  its path                     ("/Ads_iOS.xml")
// A bare host name is fetched over plain HTTP ("feeds.example" -> "http://feeds.example/..."),
// a host written with http:// or https:// as written, and "file:<folder>" reads the sample feeds
// bundled in that folder of the assets (only these configured files, and pictures beside them,
// can ever be read from disk).
//
// A fetch that fails (no network, a server error, not XML, an element without a usable id)
// leaves the reader as it was, with a log line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/sequence.hpp"
#include "platform/xml/xml_element.hpp"

class FeedReader : public gw::Component {
public:
  enum class Feed { Promotion, AdSwitch };
  enum class Platform { Android, IPhone, Other };

  explicit FeedReader(Feed feed);

  int id = 0;                           // kept for the scenes' sake; nothing reads it
  std::string crossPromoXMLUrlIOS;      // the feed on iPhones
  std::string crossPromoXMLUrlWeb;      // the feed on every platform but iPhones and Android
  std::string crossPromoXMLUrlAndroid;  // the feed on Android
  int countAds = 3;                     // entries in the rotation; each document's `count` replaces it

  // Downloads the feed and reads it; a new, independent sequence each time it is started.
  gw::Sequence fetchFeed();
  // Takes each `count` element's id in turn: the last one wins. False (logged) when one has
  // no usable id; the counts before it stay read.
  bool ProcessGamesCount(const std::vector<gw::XmlElement>& nodes);
  // Reads the `game` elements. False (logged) when reading stopped at a bad element.
  virtual bool ProcessGames(const std::vector<gw::XmlElement>& nodes) = 0;

  // ---- The feed format, shared by the readers ----
  // An `id` attribute: a decimal whole number from -32768 to 32767, with optional white space
  // around it and an optional sign. None when missing or anything else.
  static std::optional<int> read_id(const gw::XmlElement& e);
  static std::optional<int> parse_id(std::string_view text);
  static Platform platform();
  // The address a host setting and a path make (see above); file addresses are allowed for
  // reading as they are made.
  static std::string feed_address(const std::string& host_key, const std::string& path_key,
                                  const std::string& default_path);
  // Whether an entry's text names the running application (its identifier as a substring).
  static bool names_this_app(const std::string& text);

protected:
  // The steps of a fetch that differ by reader: before the download, and after a whole document.
  virtual void prepare() {}
  virtual void finish_feed() {}
  virtual std::string error_prefix() const = 0;

  // The fetch; `self_matches` counts the fetches started in a row because the picked entry was
  // the running application itself (see RotatingFeedReader).
  gw::Sequence fetch(int self_matches);
  int self_matches() const { return self_matches_; }

  // Reads a child element's text into `out`; false, logged as the stop of reading, when the
  // element has no such child (what was set before stays).
  bool read_child(const gw::XmlElement& game, int game_id, const char* child, std::string& out) const;
  // The log line for reading that stopped at an element.
  void stopped_at(const std::string& what) const;

private:
  std::string address() const;  // the feed of the platform this runs on
  int self_matches_ = 0;
};
