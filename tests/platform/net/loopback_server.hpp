#pragma once
// The socket side of the test servers on 127.0.0.1: listens on a free port the system picks,
// serves each connection on a thread of its own through the given function, and gives that
// function short waits that watch the stop flag, so the destructor always returns within a few
// tens of milliseconds whatever the clients do. What a server answers is its owner's business.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gw::test {

// A port of 127.0.0.1 on which nothing listens: bound for a moment, then closed.
inline int unused_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class LoopbackServer {
public:
  static constexpr int kPollMs = 10;

  // `serve` is called with each accepted connection, which is closed once it returns.
  explicit LoopbackServer(std::function<void(int fd)> serve) : serve_(std::move(serve)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0) {
      ::close(listen_);
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LoopbackServer() {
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
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  bool stopping() const { return stop_; }
  // Bytes sent on every connection so far.
  std::size_t bytes_sent() const { return sent_; }

  // Waits until `fd` is ready for `events`; false when it failed, hung up or the server stops.
  bool wait_for(int fd, short events) const {
    while (!stop_) {
      pollfd p{fd, events, 0};
      const int r = ::poll(&p, 1, kPollMs);
      if (r < 0) return false;
      if (r > 0) return (p.revents & (POLLERR | POLLNVAL | POLLHUP)) == 0 && (p.revents & events);
    }
    return false;
  }
  bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      if (!wait_for(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent_ += static_cast<std::size_t>(n);
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Sleeps `ms` in short steps; false once the server stops.
  bool pause(int ms) const {
    for (int waited = 0; waited < ms && !stop_; waited += kPollMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return !stop_;
  }
  // Reads up to the end of the request's headers into `request`; false when the client went or
  // sent more than 64 KiB of headers. `looks_wrong`, when given, is asked after each read and
  // ends the reading (false) when it answers true.
  bool read_head(int fd, std::string& request, const std::function<bool(const std::string&)>& looks_wrong = {}) {
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!wait_for(fd, POLLIN)) return false;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0 || request.size() > 65536) return false;
      request.append(buf, static_cast<std::size_t>(n));
      if (looks_wrong && looks_wrong(request)) return false;
    }
    return true;
  }
  // The path of a request line "GET /path HTTP/1.1".
  static std::string path_of(const std::string& request) {
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    return sp1 == std::string::npos || sp2 == std::string::npos ? std::string()
                                                                : request.substr(sp1 + 1, sp2 - sp1 - 1);
  }

private:
  void accept_loop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      workers_.emplace_back([this, fd] {
        serve_(fd);
        ::close(fd);
      });
    }
  }

  std::function<void(int)> serve_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace gw::test
