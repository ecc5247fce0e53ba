#pragma once
// The process's HTTP downloads, on libcurl's multi interface: an engine system that moves
// every transfer along once a frame, at the start of the frame (sample_input), without ever
// waiting on the network. A request finishing in a frame is seen by the sequences of the same
// frame.
//
// The runner makes one and adds it to the engine:
//   gw::HttpClient http;            // before any scene asks for a download
//   engine.add_system(&http);       // ... engine.remove_system(&http) before it goes
//
// Every transfer: http and https only (redirects too, at most HttpLimits::max_redirects), TLS
// certificates and host names checked against the system's trust store, the connect and total
// timeouts and the body limit of HttpLimits. Transfers still running when the client goes end
// with an error.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/net/http_limits.hpp"

namespace gw {

class HttpRequest;

class HttpClient : public EngineSystem {
public:
  explicit HttpClient(HttpLimits limits = {});
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client of this process, or null while there is none.
  static HttpClient* current();

  const HttpLimits& limits() const { return limits_; }

  void sample_input() override { poll(); }
  // Moves every transfer along and finishes those that are over. Returns at once.
  void poll();
  std::size_t in_flight() const { return transfers_.size(); }

private:
  friend class HttpRequest;
  struct Transfer;
  void start(const std::shared_ptr<HttpRequest>& request);
  void finish(Transfer& t, int curl_code);

  HttpLimits limits_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace gw
