// The browser's transport for HttpClient: the same contract as the desktop's (http_client.hpp),
// on the browser's own fetch; when the game sees a finished download is shared with the desktop
// (http_delivery.cpp). The browser runs each transfer and calls back between frames; what it
// hands over is kept in the transfer and given to the request at the next poll, at the start of
// a frame, as on the desktop. The same limits hold: http and https only, the total time, the
// body limit by kind (a body past it is aborted as it arrives) and the count in flight. The
// browser follows redirects itself, to http and https only.

#include "platform/net/http_client.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <emscripten/fetch.h>

#include "platform/net/http_request.hpp"

namespace gw {
namespace {

HttpClient* g_current = nullptr;
const float kBelowOne = std::nextafter(1.0f, 0.0f);

bool is_network_address(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

struct HttpClient::Transfer {
  std::shared_ptr<HttpRequest> request;
  emscripten_fetch_t* fetch = nullptr;
  std::size_t limit = 0;
  bool over = false;  // the browser is done with it (success, error or abort)
  std::string error;  // why it failed, when it did
  std::string body;   // what arrived, handed over at the next poll
  float progress = 0.0f;

  static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

  static void succeeded(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t || t->over) return;
    if (f->numBytes > t->limit) {
      t->error = "the body is larger than " + std::to_string(t->limit) + " bytes";
    } else {
      t->body.assign(f->data, static_cast<std::size_t>(f->numBytes));
      if (f->status >= 400) t->error = "HTTP " + std::to_string(f->status) + " from the server";
    }
    t->over = true;
  }
  static void failed(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t || t->over) return;
    if (f->status >= 400) {
      t->body.assign(f->data ? f->data : "", f->data ? static_cast<std::size_t>(f->numBytes) : 0u);
      t->error = "HTTP " + std::to_string(f->status) + " from the server";
    } else {
      t->error = f->status == 0 ? "the server could not be reached (or took too long)"
                                : "the download failed (status " + std::to_string(f->status) + ")";
    }
    t->over = true;
  }
  static void advanced(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t || t->over) return;
    const auto arrived = static_cast<std::size_t>(f->dataOffset + f->numBytes);
    if (arrived > t->limit || f->totalBytes > t->limit) {
      t->error = "the body is larger than " + std::to_string(t->limit) + " bytes";
      t->over = true;
      return;
    }
    if (f->totalBytes > 0)
      t->progress =
          std::min(kBelowOne, static_cast<float>(static_cast<double>(arrived) / static_cast<double>(f->totalBytes)));
  }
};

HttpClient::HttpClient(HttpLimits limits, Delivery delivery) : limits_(limits), delivery_(delivery) {
  if (!g_current) g_current = this;
}

HttpClient::~HttpClient() {
  for (auto& t : transfers_) {
    if (t->fetch) {
      t->fetch->userData = nullptr;
      emscripten_fetch_close(t->fetch);
    }
    t->request->finish("the download was stopped: the network client closed");
  }
  transfers_.clear();
  deliver_all_pending();
  if (g_current == this) g_current = nullptr;
}

HttpClient* HttpClient::current() { return g_current; }

void HttpClient::start(const std::shared_ptr<HttpRequest>& request) {
  if (!is_network_address(request->url())) {
    request->finish("only http and https addresses are fetched");
    return;
  }
  if (transfers_.size() >= limits_.max_in_flight) {
    request->finish("too many downloads at once (" + std::to_string(limits_.max_in_flight) + ")");
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->limit = request->byte_limit(limits_);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1L, limits_.total_timeout_ms));
  attr.userData = t.get();
  attr.onsuccess = &Transfer::succeeded;
  attr.onerror = &Transfer::failed;
  attr.onprogress = &Transfer::advanced;
  t->fetch = emscripten_fetch(&attr, request->url().c_str());
  if (!t->fetch) {
    request->finish("the browser refused the download");
    return;
  }
  transfers_.push_back(std::move(t));
  track(request);
}

// The fetch callbacks run between frames, never inside one: nothing can be waited for here.
bool HttpClient::wait_for_network() { return false; }

void HttpClient::advance() {
  for (std::size_t i = 0; i < transfers_.size();) {
    Transfer& t = *transfers_[i];
    t.request->set_progress(t.progress);
    if (!t.over) {
      ++i;
      continue;
    }
    if (!t.body.empty()) t.request->received(t.body.data(), t.body.size());
    finish(t, 0);
  }
}

void HttpClient::finish(Transfer& t, int /*code*/) {
  if (t.fetch) {
    t.fetch->userData = nullptr;
    emscripten_fetch_close(t.fetch);  // aborts a transfer that is still running
    t.fetch = nullptr;
  }
  std::shared_ptr<HttpRequest> request = std::move(t.request);
  std::string error = std::move(t.error);
  std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& x) { return x.get() == &t; });
  request->finish(std::move(error));
}

}  // namespace gw
