#pragma once
// A small HTTP server on 127.0.0.1 (a free port picked by the system) for the download tests:
// fixed answers by path, and the misbehaving servers the game must survive (errors, one that
// never answers, one that sends far too much, one that stalls half-way).

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/loopback_server.hpp"

namespace gw::test {

class TestHttpServer {
public:
  // How the server answers one path.
  struct Route {
    int status = 200;
    std::string body;
    std::string location;                      // sent as Location (redirects)
    bool announce_length = true;               // a Content-Length header; else the body ends when the connection closes
    std::size_t repeat = 1;                    // the body is sent this many times (large bodies, little memory)
    bool hang = false;                         // reads the request and never answers
    std::size_t stall_at = std::string::npos;  // stops after this many body bytes until release()

    static Route answer(std::string body, int status = 200) {
      Route r;
      r.body = std::move(body);
      r.status = status;
      return r;
    }
    static Route redirect(std::string to) {
      Route r;
      r.status = 302;
      r.location = std::move(to);
      return r;
    }
    static Route hanging() {
      Route r;
      r.hang = true;
      return r;
    }
    Route& repeated(std::size_t times) {
      repeat = times;
      return *this;
    }
    Route& unannounced() {
      announce_length = false;
      return *this;
    }
    Route& stalled_at(std::size_t bytes) {
      stall_at = bytes;
      return *this;
    }
  };

  TestHttpServer() : server_([this](int fd) { serve(fd); }) {}

  int port() const { return server_.port(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }
  std::string url(std::string_view path) const { return "http://" + host() + std::string(path); }

  void route(const std::string& path, Route r) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(r);
  }
  // How many requests for `path` arrived.
  int hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  // Lets every stalled answer go on.
  void release() { released_ = true; }

private:
  void serve(int fd) {
    std::string request;
    if (!server_.read_head(fd, request)) return;
    const std::string path = LoopbackServer::path_of(request);
    Route r;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[path];
      auto it = routes_.find(path);
      if (it == routes_.end()) {
        r.status = 404;
        r.body = "<html><body>not here</body></html>";
      } else {
        r = it->second;
      }
    }
    if (r.hang) {
      while (server_.pause(LoopbackServer::kPollMs)) {
      }
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Test\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    if (r.announce_length) head += "Content-Length: " + std::to_string(r.body.size() * r.repeat) + "\r\n";
    head += "\r\n";
    if (!server_.send_all(fd, head)) return;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < r.repeat; ++i) {
      std::string_view part = r.body;
      if (r.stall_at != std::string::npos && sent <= r.stall_at && sent + part.size() > r.stall_at) {
        const std::size_t first = r.stall_at - sent;
        if (!server_.send_all(fd, part.substr(0, first))) return;
        while (!released_ && server_.pause(LoopbackServer::kPollMs)) {
        }
        part.remove_prefix(first);
        sent += first;
      }
      if (!server_.send_all(fd, part)) return;
      sent += part.size();
    }
    ::shutdown(fd, SHUT_WR);
  }

  std::atomic<bool> released_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  LoopbackServer server_;  // last: its threads stop before what they read goes
};

using Route = TestHttpServer::Route;

}  // namespace gw::test
