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
// When the game sees a request finish (Delivery): WhenReady, at the first frame after the body
// (and, for a picture, its decoding on a worker thread) is ready, which is what a window wants;
// or OnFixedFrame, exactly kDeliveryFrames frames after the request started, the frame waiting
// for the network or the decoder if it must, which is what makes a run on the simulated clock
// the same every time, whatever the machine's load. Requests finished in the call that starts
// them (refused addresses, feed files) are seen at once either way.
//
// Every transfer: http and https only (redirects too, at most HttpLimits::max_redirects), TLS
// certificates and host names checked against the system's trust store, the connect and total
// timeouts and the body limit of HttpLimits. Transfers still running when the client goes end
// with an error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/net/http_limits.hpp"

namespace gw {

class HttpRequest;

struct Picture;

class HttpClient : public EngineSystem {
public:
  enum class Delivery { WhenReady, OnFixedFrame };
  static constexpr std::uint64_t kDeliveryFrames = 6;  // 0.1 s at 60 frames a second

  explicit HttpClient(HttpLimits limits = {}, Delivery delivery = Delivery::WhenReady);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client of this process, or null while there is none.
  static HttpClient* current();

  const HttpLimits& limits() const { return limits_; }

  void sample_input() override { poll(); }
  // Moves every transfer along, finishes those that are over and hands the game those that are
  // due (see Delivery). Returns at once, but for a due request in OnFixedFrame.
  void poll();
  std::size_t in_flight() const { return transfers_.size(); }
  Delivery delivery() const { return delivery_; }

  // For --record: told at every hand-over of a download (numbered from 0 in the order they
  // started, counting those that wait for a frame) how many frames it took. For --replay: the
  // frames each download takes (download -> frames), kept to as OnFixedFrame keeps to its own.
  void on_delivered(std::function<void(std::uint64_t download, std::uint64_t frames)> tell) { told_ = std::move(tell); }
  void follow_plan(std::map<std::uint64_t, std::uint64_t> plan);

private:
  friend class HttpRequest;
  struct Transfer;
  // A request on its way to the game: its transfer running, its picture decoding, or waiting
  // for its frame.
  struct Pending {
    std::shared_ptr<HttpRequest> request;
    std::uint64_t serial = 0;   // downloads numbered in the order they started
    std::uint64_t started = 0;  // the poll before it started
    std::uint64_t due = 0;      // the poll that delivers it in OnFixedFrame
    bool decoding = false;
    std::future<std::pair<std::shared_ptr<const Picture>, std::string>> picture;
  };
  void start(const std::shared_ptr<HttpRequest>& request);
  void finish(Transfer& t, int curl_code);
  void advance();  // one round of the transfers
  // Waits a little for the transfers to move; false where nothing can wait inside a frame (the
  // browser hands its downloads over between frames).
  bool wait_for_network();
  void hand_over(const std::shared_ptr<HttpRequest>& r);  // its transfer is over
  bool ready(Pending& p);                                 // nothing left to wait for
  void deliver_due();
  void deliver_all_pending();                         // the client goes: everything on its way is handed over as it is
  void track(const std::shared_ptr<HttpRequest>& r);  // on its way to the game from now on

  HttpLimits limits_;
  Delivery delivery_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<Pending> pending_;  // in the order they started
  std::uint64_t polls_ = 0;
  std::uint64_t serials_ = 0;
  std::function<void(std::uint64_t, std::uint64_t)> told_;
  std::optional<std::map<std::uint64_t, std::uint64_t>> plan_;
};

}  // namespace gw
