#include "platform/net/http_client.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <curl/curl.h>

#include "platform/net/http_request.hpp"

namespace gw {
namespace {

HttpClient* g_current = nullptr;

// The largest progress a transfer that has not succeeded can show: 1 means "all arrived".
const float kBelowOne = std::nextafter(1.0f, 0.0f);

// What one transfer may hand over in one poll; the rest waits in the socket for the next
// frame. A server that sends as fast as the loopback goes made a single poll copy 1.6 MB per
// transfer (12 ms a frame); 256 KiB a frame is still 15 MiB/s at 60 frames a second.
constexpr std::size_t kBytesPerPoll = 256 * 1024;

CURLM* as_multi(void* m) { return static_cast<CURLM*>(m); }

// Whether libcurl was built with a CA bundle file. With it, the CA folder is switched off per
// transfer: libcurl caches the certificate store in the multi handle only when no folder is
// set, and without the cache every https transfer parses the whole bundle in the frame that
// starts it (25-45 ms each here; twenty at once stalled a frame for 400 ms). The bundle holds
// the same certificates as the folder.
bool has_default_ca_bundle() {
  static const bool has = [] {
    CURL* e = curl_easy_init();
    char* bundle = nullptr;
    const bool found = e && curl_easy_getinfo(e, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle && *bundle;
    if (e) curl_easy_cleanup(e);
    return found;
  }();
  return has;
}

}  // namespace

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  std::shared_ptr<HttpRequest> request;
  std::size_t limit = 0;
  bool over_limit = false;
  std::size_t this_poll = 0;  // bytes received in the current poll
  bool paused = false;        // held back until the next poll
  char error[CURL_ERROR_SIZE] = {};

  // libcurl hands the body over piece by piece; past the limit the transfer is stopped here,
  // because CURLOPT_MAXFILESIZE_LARGE only knows bodies that announce their length.
  static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    if (t->request->text().size() + n > t->limit) {
      t->over_limit = true;
      return 0;  // CURLE_WRITE_ERROR
    }
    if (t->this_poll >= kBytesPerPoll) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this piece and hands it over again
    }
    t->request->received(data, n);
    t->this_poll += n;
    return n;
  }
};

HttpClient::HttpClient(HttpLimits limits, Delivery delivery) : limits_(limits), delivery_(delivery) {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (initialised) multi_ = curl_multi_init();
  if (!g_current) g_current = this;
}

HttpClient::~HttpClient() {
  for (auto& t : transfers_) {
    curl_multi_remove_handle(as_multi(multi_), t->easy);
    curl_easy_cleanup(t->easy);
    t->request->finish("the download was stopped: the network client closed");
  }
  transfers_.clear();
  deliver_all_pending();
  if (multi_) curl_multi_cleanup(as_multi(multi_));
  if (g_current == this) g_current = nullptr;
}

HttpClient* HttpClient::current() { return g_current; }

void HttpClient::start(const std::shared_ptr<HttpRequest>& request) {
  if (!multi_) {
    request->finish("the network library did not start");
    return;
  }
  if (transfers_.size() >= limits_.max_in_flight) {
    request->finish("too many downloads at once (" + std::to_string(limits_.max_in_flight) + ")");
    return;
  }
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->limit = request->byte_limit(limits_);
  t->easy = curl_easy_init();
  if (!t->easy) {
    request->finish("the network library could not make a transfer");
    return;
  }
  CURL* e = t->easy;
  // The options that keep the game safe must all take; a transfer without one of them never runs.
  const bool safe = curl_easy_setopt(e, CURLOPT_URL, request->url().c_str()) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits_.max_redirects) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.total_timeout_ms) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit)) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()) == CURLE_OK;
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Groundworks");
  if (has_default_ca_bundle()) curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  if (!safe || curl_multi_add_handle(as_multi(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    request->finish("the network library refused the transfer settings");
    return;
  }
  transfers_.push_back(std::move(t));
  track(request);
}

// Nothing arrives within a call here unless libcurl is asked to wait: up to 20 ms for any of
// the transfers to move.
bool HttpClient::wait_for_network() {
  if (!multi_) return false;
  curl_multi_poll(as_multi(multi_), nullptr, 0, 20, nullptr);
  return true;
}

void HttpClient::advance() {
  if (!multi_ || transfers_.empty()) return;
  for (auto& t : transfers_) {
    t->this_poll = 0;
    if (t->paused) {
      t->paused = false;
      curl_easy_pause(t->easy, CURLPAUSE_CONT);  // may hand over the held piece at once
    }
  }
  int running = 0;
  curl_multi_perform(as_multi(multi_), &running);

  for (auto& t : transfers_) {
    curl_off_t total = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total) == CURLE_OK && total > 0)
      t->request->set_progress(std::min(
          kBelowOne, static_cast<float>(static_cast<double>(t->request->text().size()) / static_cast<double>(total))));
  }

  std::vector<std::pair<Transfer*, CURLcode>> over;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(as_multi(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    char* p = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &p);
    if (p) over.emplace_back(reinterpret_cast<Transfer*>(p), m->data.result);
  }
  for (auto& [t, code] : over) finish(*t, code);
}

void HttpClient::finish(Transfer& t, int curl_code) {
  const auto code = static_cast<CURLcode>(curl_code);
  std::string error;
  if (t.over_limit || code == CURLE_FILESIZE_EXCEEDED) {
    error = "the body is larger than " + std::to_string(t.limit) + " bytes";
  } else if (code != CURLE_OK) {
    error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
  } else {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) error = "HTTP " + std::to_string(status) + " from the server";
  }
  curl_multi_remove_handle(as_multi(multi_), t.easy);
  curl_easy_cleanup(t.easy);
  std::shared_ptr<HttpRequest> request = std::move(t.request);
  std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& x) { return x.get() == &t; });
  request->finish(std::move(error));  // last: finishing may log, nothing here runs game code
}

}  // namespace gw
