#include "platform/net/http_request.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_client.hpp"
#include "platform/picture/picture_decoder.hpp"

namespace gw {
namespace {

constexpr std::size_t kMaxUrl = 2048;

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
         });
}

bool printable(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

std::string shortened(const std::string& url) { return url.size() > 200 ? url.substr(0, 200) + "..." : url; }

// A failure seen before (the same picture failing on every fetch, a feed whose pictures all
// fail) is counted rather than logged again: in full the first time, then with its count at
// the 10th, 100th, 1000th ... time. Main thread only; forgets all after 256 different lines.
void log_failure(const std::string& line) {
  static std::map<std::string, std::uint64_t, std::less<>> seen;
  if (seen.size() >= 256 && !seen.count(line)) seen.clear();
  const std::uint64_t n = ++seen[line];
  if (n == 1) {
    log::write(line);
    return;
  }
  std::uint64_t power = 10;
  while (power < n) power *= 10;
  if (power == n) log::write(line + " (" + std::to_string(n) + " times)");
}

}  // namespace

HttpRequest::HttpRequest(Key, std::string url, Kind kind) : url_(std::move(url)), kind_(kind) {}

std::size_t HttpRequest::byte_limit(const HttpLimits& limits) const {
  return kind_ == Kind::Picture ? limits.picture_bytes : limits.feed_bytes;
}

std::shared_ptr<HttpRequest> HttpRequest::get(std::string url, Kind kind) {
  auto r = std::make_shared<HttpRequest>(Key{}, std::move(url), kind);
  const std::string& u = r->url_;
  if (u.size() > kMaxUrl || !printable(u)) {
    r->finish("refused address: too long, or with spaces or control characters");
    return r;
  }
  if (FileFeeds::is_file_address(u)) {
    const HttpClient* client = HttpClient::current();
    const std::size_t limit = r->byte_limit(client ? client->limits() : HttpLimits{});
    std::string error;
    if (FileFeeds::read(u, limit, r->body_, error)) {
      r->finish({});
    } else {
      r->finish("refused file address " + shortened(u) + ": " + error);
    }
    return r;
  }
  if (!starts_with_nocase(u, "http://") && !starts_with_nocase(u, "https://")) {
    r->finish("refused address " + shortened(u) + ": only http and https are fetched");
    return r;
  }
  HttpClient* client = HttpClient::current();
  if (!client) {
    r->finish("no network: the game runs without an HTTP client");
    return r;
  }
  client->start(r);
  return r;
}

void HttpRequest::finish(std::string error) {
  if (arrived_) return;
  arrived_ = true;
  error_ = std::move(error);
  progress_ = error_.empty() ? 1.0f : std::min(progress_, std::nextafter(1.0f, 0.0f));
  // A feed's failure is logged by its reader, with the reader's own prefix; a picture's is not
  // logged by anyone else.
  if (kind_ == Kind::Picture && !error_.empty())
    log_failure("picture download failed: " + shortened(url_) + ": " + error_);
  if (HttpClient* client = HttpClient::current()) client->hand_over(shared_from_this());
  else deliver();
}

void HttpRequest::set_picture(std::shared_ptr<const Picture> picture, const std::string& why) const {
  if (decoded_) return;
  decoded_ = true;
  picture_ = std::move(picture);
  if (!picture_) log_failure("picture " + shortened(url_) + ": " + why);
}

std::shared_ptr<const Picture> HttpRequest::picture() const {
  if (decoded_) return picture_;
  if (!done_) return nullptr;  // not decided yet: asked again once done
  std::string why;
  set_picture(PictureDecoder::decode(body_, &why), why);
  return picture_;
}

}  // namespace gw
