#pragma once
// A small HTTP server on 127.0.0.1 (a free port picked by the system) for the download tests:
// fixed answers by path, and the misbehaving servers the game must survive (errors, one that
// never answers, one that sends far too much, one that stalls half-way). A thread per
// connection; every wait is short and watches the stop flag, so the destructor always returns.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gw::test {

class TestHttpServer {
public:
  // How the server answers one path.
  struct Route {
    int status = 200;
    std::string body;
    std::string location;          // sent as Location (redirects)
    bool announce_length = true;   // a Content-Length header; else the body ends when the connection closes
    std::size_t repeat = 1;        // the body is sent this many times (large bodies, little memory)
    bool hang = false;             // reads the request and never answers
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
    Route& repeated(std::size_t times) { repeat = times; return *this; }
    Route& unannounced() { announce_length = false; return *this; }
    Route& stalled_at(std::size_t bytes) { stall_at = bytes; return *this; }
  };

  TestHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~TestHttpServer() {
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
    ::close(listen_);
  }

  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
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
  static constexpr int kPollMs = 10;

  void accept_loop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  bool wait_for(int fd, short events) {
    while (!stop_) {
      pollfd p{fd, events, 0};
      const int r = ::poll(&p, 1, kPollMs);
      if (r < 0) return false;
      if (r > 0) return (p.revents & (POLLERR | POLLNVAL)) == 0 && (p.revents & events);
    }
    return false;
  }

  bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      if (!wait_for(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!wait_for(fd, POLLIN)) return;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<std::size_t>(n));
      if (request.size() > 65536) return;
    }
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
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
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
      return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " Test\r\nConnection: close\r\n";
    if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
    if (r.announce_length) head += "Content-Length: " + std::to_string(r.body.size() * r.repeat) + "\r\n";
    head += "\r\n";
    if (!send_all(fd, head)) return;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < r.repeat; ++i) {
      std::string_view part = r.body;
      if (r.stall_at != std::string::npos && sent <= r.stall_at && sent + part.size() > r.stall_at) {
        const std::size_t first = r.stall_at - sent;
        if (!send_all(fd, part.substr(0, first))) return;
        while (!released_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        part.remove_prefix(first);
        sent += first;
      }
      if (!send_all(fd, part)) return;
      sent += part.size();
    }
    ::shutdown(fd, SHUT_WR);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

using Route = TestHttpServer::Route;

}  // namespace gw::test
