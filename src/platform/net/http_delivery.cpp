// When the game sees a download finish: the half of HttpClient that both of its transports share
// (libcurl's on the desktop, http_client.cpp; the browser's fetch, http_client_web.cpp). See
// Delivery in the header.

#include "platform/net/http_client.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/net/http_request.hpp"
#include "platform/picture/picture_decoder.hpp"

namespace gw {

void HttpClient::follow_plan(std::map<std::uint64_t, std::uint64_t> plan) { plan_ = std::move(plan); }

void HttpClient::track(const std::shared_ptr<HttpRequest>& r) {
  Pending p;
  p.request = r;
  p.serial = serials_++;
  p.started = polls_;
  std::uint64_t frames = kDeliveryFrames;
  if (plan_)
    if (auto it = plan_->find(p.serial); it != plan_->end()) frames = it->second;
  p.due = polls_ + frames;
  pending_.push_back(std::move(p));
}

void HttpClient::poll() {
  ++polls_;
  advance();
  deliver_due();
}

void HttpClient::hand_over(const std::shared_ptr<HttpRequest>& r) {
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.request == r; });
  // Whatever body a picture request got is decoded, an error page's too (a reader may show
  // what the response holds); an empty one is no picture and needs no thread.
  const bool decode = r->kind() == HttpRequest::Kind::Picture && !r->text().empty();
  if (it == pending_.end()) {
    if (!decode) {
      r->deliver();  // finished where it started (a refusal, a file): the same in every run
      return;
    }
    track(r);
    it = std::prev(pending_.end());
  }
  if (decode) {
    // The body stays put: the request is held by pending_ until the decoder is done.
    auto work = [body = std::string_view(r->text())] {
      std::string why;
      auto picture = PictureDecoder::decode(body, &why);
      return std::make_pair(std::move(picture), std::move(why));
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads: an async launch there gives a future that no thread
    // ever fulfils, so the picture is decoded when it is due, on the main thread.
    it->picture = std::async(std::launch::deferred, work);
#else
    try {
      it->picture = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
      it->picture = std::async(std::launch::deferred, work);  // no thread to be had: decoded when due
    }
#endif
    it->decoding = true;
  }
}

bool HttpClient::ready(Pending& p) {
  if (!p.request->arrived_) return false;
  if (p.decoding) {
    // A deferred decode (no thread could be had) runs in get(), here.
    if (p.picture.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
    auto [picture, why] = p.picture.get();
    p.request->set_picture(std::move(picture), why);
    p.decoding = false;
  }
  return true;
}

void HttpClient::deliver_due() {
  // By index: moving the transfers along below hands requests over, which looks them up here.
  for (std::size_t i = 0; i < pending_.size();) {
    if (delivery_ == Delivery::OnFixedFrame || plan_) {
      if (polls_ < pending_[i].due) {
        ++i;
        continue;
      }
      // Its frame has come: this frame waits for the network (bounded by the timeouts) and the
      // decoder rather than let the machine's speed decide what the game sees.
      while (!pending_[i].request->arrived_ && !transfers_.empty() && wait_for_network()) advance();
      if (pending_[i].decoding) pending_[i].picture.wait();
    }
    if (ready(pending_[i])) {
      const std::shared_ptr<HttpRequest> r = std::move(pending_[i].request);
      const std::uint64_t serial = pending_[i].serial, frames = polls_ - pending_[i].started;
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      r->deliver();
      if (told_) told_(serial, frames);
    } else {
      ++i;
    }
  }
}

void HttpClient::deliver_all_pending() {
  // What is still on its way is the game's now, as it is (a decoding picture is waited for).
  for (Pending& p : pending_) {
    if (p.decoding) {
      auto [picture, why] = p.picture.get();
      p.request->set_picture(std::move(picture), why);
    }
    p.request->deliver();
  }
  pending_.clear();
}

}  // namespace gw
