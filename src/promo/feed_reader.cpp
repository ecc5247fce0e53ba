#include "promo/feed_reader.hpp"

#include <memory>

#include "platform/app/app.hpp"
#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_request.hpp"
#include "platform/xml/xml_document.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#if TARGET_OS_IPHONE
#define GW_TARGET_IPHONE 1
#endif
#endif

namespace {

constexpr const char* kSampleFeeds = "file:feeds";  // the feeds bundled with the game

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

FeedReader::FeedReader(Feed feed) {
  // Defaults from the title's settings, so a scene only names an address to override it.
  if (feed == Feed::Promotion) {
    crossPromoXMLUrlIOS = feed_address("promo_feed_host", "promo_feed_path_ios", "/Int_Kivo_Apple.xml");
    crossPromoXMLUrlAndroid = feed_address("promo_feed_host", "promo_feed_path_android", "/Int_Kivo_Google.xml");
    crossPromoXMLUrlWeb = feed_address("promo_feed_host", "promo_feed_path_web", "/Int_Kivo_Google.xml");
  } else {
    const std::string a = feed_address("ad_switch_feed_host", "ad_switch_feed_path", "/Ads_iOS.xml");
    crossPromoXMLUrlIOS = a;
    crossPromoXMLUrlWeb = a;
    crossPromoXMLUrlAndroid = a;
  }
}

// ---- The feed format ----

std::optional<int> FeedReader::parse_id(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > 32768) return std::nullopt;  // past the 16-bit range either way; stops overflow too
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> FeedReader::read_id(const gw::XmlElement& e) {
  const std::optional<std::string_view> a = e.attribute("id");
  return a ? parse_id(*a) : std::nullopt;
}

FeedReader::Platform FeedReader::platform() {
#if defined(__ANDROID__)
  return Platform::Android;
#elif defined(GW_TARGET_IPHONE)
  return Platform::IPhone;
#else
  return Platform::Other;
#endif
}

std::string FeedReader::feed_address(const std::string& host_key, const std::string& path_key,
                                     const std::string& default_path) {
  std::string host = gw::App::setting(host_key, kSampleFeeds);
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::string path = gw::App::setting(path_key, default_path);
  if (!path.empty() && path.front() != '/') path.insert(path.begin(), '/');
  if (gw::FileFeeds::is_file_address(host)) {
    std::string a = host + path;
    gw::FileFeeds::allow(a);
    return a;
  }
  if (host.starts_with("http://") || host.starts_with("https://")) return host + path;
  return "http://" + host + path;  // the maker's feeds are plain HTTP
}

bool FeedReader::names_this_app(const std::string& text) {
  // An empty identifier (no title set up) would be found in every text.
  const std::string& app = gw::App::identity().app_id;
  return !app.empty() && text.find(app) != std::string::npos;
}

// ---- The fetch ----

std::string FeedReader::address() const {
  switch (platform()) {
    case Platform::Android: return crossPromoXMLUrlAndroid;
    case Platform::IPhone: return crossPromoXMLUrlIOS;
    case Platform::Other: break;
  }
  return crossPromoXMLUrlWeb;
}

gw::Sequence FeedReader::fetchFeed() { return fetch(0); }

gw::Sequence FeedReader::fetch(int self_matches) {
  prepare();
  const std::string url = address();
  const std::shared_ptr<gw::HttpRequest> request = gw::HttpRequest::get(url, gw::HttpRequest::Kind::Feed);
  // A plain pointer in the condition: `request` keeps it alive, and GCC 12 releases what a
  // co_await operand's lambda captures twice, so a captured shared_ptr would be freed early.
  const gw::HttpRequest* pending = request.get();
  co_await gw::wait_until([pending] { return pending->done(); });
  if (!request->error().empty()) {
    gw::log::write(error_prefix() + request->error());
    co_return;
  }
  gw::XmlDocument doc;
  if (!doc.parse(request->text(), url)) co_return;  // the document layer logs where it went wrong
  if (!ProcessGamesCount(doc.select("games/count"))) co_return;
  self_matches_ = self_matches;  // read by ProcessGames, which runs at once
  const bool whole = ProcessGames(doc.select("games/game"));
  self_matches_ = 0;
  if (whole) finish_feed();
}

bool FeedReader::ProcessGamesCount(const std::vector<gw::XmlElement>& nodes) {
  for (const gw::XmlElement& n : nodes) {
    const std::optional<int> count = read_id(n);
    if (!count) {
      stopped_at("a count element without a whole-number id from -32768 to 32767");
      return false;
    }
    countAds = *count;
  }
  return true;
}

bool FeedReader::read_child(const gw::XmlElement& game, int game_id, const char* child, std::string& out) const {
  const gw::XmlElement e = game.child(child);
  if (!e) {
    stopped_at("game " + std::to_string(game_id) + ", which has no " + child);
    return false;
  }
  out = e.text();
  return true;
}

void FeedReader::stopped_at(const std::string& what) const {
  gw::log::write(type_name() + ": feed reading stopped at " + what);
}
