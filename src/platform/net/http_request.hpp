#pragma once
// One HTTP GET, started at once and finished across frames, never blocking the frame.
//
//   auto req = gw::HttpRequest::get(url, gw::HttpRequest::Kind::Feed);
//   co_await gw::wait_until([req] { return req->done(); });
//   if (!req->error().empty()) ...  // no network, a refused address, HTTP 404, too big, too slow
//
// Only http and https addresses go to the network, through the HttpClient of the process; with
// no client running they fail at once. A `file:` address is read from disk instead, and only
// when it is a feed the title's settings name or a picture inside that feed's folder (FileFeeds).
// The size limit depends on the kind: a feed is text, a picture is bigger.
//
// A picture is decoded off the main thread once its body is all here: with an HttpClient
// running, done() turns true only when the decoded picture (or the reason there is none) is
// ready too, so no frame ever waits for a decoder. When the game sees a request finish is the
// client's choice (see HttpClient::Delivery): as soon as it is ready, or on a fixed frame.
// Without a client, a picture is decoded on the first call of picture().

#include <memory>
#include <string>

#include "platform/net/http_limits.hpp"
#include "platform/picture/picture.hpp"

namespace gw {

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
  struct Key {};  // only get() makes requests

public:
  enum class Kind { Feed, Picture };

  // Starts the request. Never null; a refused address gives a request that is already done
  // with an error.
  static std::shared_ptr<HttpRequest> get(std::string url, Kind kind = Kind::Feed);

  HttpRequest(Key, std::string url, Kind kind);

  const std::string& url() const { return url_; }
  Kind kind() const { return kind_; }
  bool done() const { return done_; }
  // Empty on success. A server status of 400 or more is an error ("HTTP 404 from the server").
  const std::string& error() const { return error_; }
  // The body as received (also the body of an error page); cut short when the request failed.
  const std::string& text() const { return body_; }
  // 0..1: the share of the body received. It reaches exactly 1 only when the request has
  // succeeded; a failed request stays below 1.
  float progress() const { return progress_; }
  // The body decoded as a picture, worked out once; null when it is none (logged once, with the
  // address). Meant for done requests.
  std::shared_ptr<const Picture> picture() const;

  // The limit on the body for this request, by kind.
  std::size_t byte_limit(const HttpLimits& limits) const;

private:
  friend class HttpClient;
  void received(const char* data, std::size_t n) { body_.append(data, n); }
  void set_progress(float p) { progress_ = p; }
  // The transfer is over (`error` empty: the whole body is here). With a client, the request
  // is then handed to it to be decoded and delivered; without one it is done at once.
  void finish(std::string error);
  // The game may see it now (the client's call).
  void deliver() { done_ = true; }
  // The decoder's answer, worked out elsewhere: the picture, or null and why not.
  void set_picture(std::shared_ptr<const Picture> picture, const std::string& why) const;

  std::string url_;
  Kind kind_;
  bool arrived_ = false;  // the transfer is over
  bool done_ = false;     // ... and the game may see it
  std::string error_;
  std::string body_;
  float progress_ = 0.0f;
  mutable bool decoded_ = false;
  mutable std::shared_ptr<const Picture> picture_;
};

}  // namespace gw
