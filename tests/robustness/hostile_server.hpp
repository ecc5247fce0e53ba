#pragma once
// Servers on 127.0.0.1 that misbehave in the ways the download tests of tests/platform/net do
// not cover: answers dripped a byte a second, bodies and headers without end, redirect loops,
// connections closed or reset half-way, and TLS that is broken or untrusted. A thread per
// connection; every wait is at most 10 ms before it looks at the stop flag, so the
// destructor returns within a few tens of milliseconds whatever the clients do.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gw::test {

class HostileServer {
public:
  // What the server does after reading a request line, by path (the path names the way).
  //   /drip-body        headers at once, then a body of 100 bytes, one byte a second
  //   /drip-head        the status line and headers, one byte a second
  //   /endless-body     a chunked body that never ends, as fast as the client reads
  //   /endless-head     header lines that never end
  //   /loop             redirects to itself
  //   /ping, /pong      redirect to each other
  //   /close-mid-body   announces 10,000 bytes, sends 5,000, closes
  //   /reset-mid-body   announces 10,000 bytes, sends 5,000, resets the connection
  //   /empty            closes without a word
  // Before reading anything, a server made with `raw_reply` sends those bytes (garbage where
  // a TLS client waits for its handshake) and one with `silent` sends nothing at all.
  enum class Mode { http, raw_reply, silent };

  explicit HostileServer(Mode mode = Mode::http, std::string raw = {}) : mode_(mode), raw_(std::move(raw)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~HostileServer() {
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
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string url(std::string_view path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // Bytes of body and header sent in all, to show a client stopped reading.
  std::size_t bytes_sent() const { return sent_; }

private:
  static constexpr int kPollMs = 10;

  void accept_loop() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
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
  bool pause(int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += kPollMs) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return !stop_;
  }
  bool drip(int fd, std::string_view data) {
    for (char c : data)
      if (!send_all(fd, std::string_view(&c, 1)) || !pause(1000)) return false;
    return true;
  }

  void serve(int fd) {
    if (mode_ == Mode::raw_reply) {
      send_all(fd, raw_);
      pause(200);
      return;
    }
    if (mode_ == Mode::silent) {
      while (pause(kPollMs)) {
      }
      return;
    }
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!wait_for(fd, POLLIN)) return;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0 || request.size() > 65536) return;
      request.append(buf, static_cast<std::size_t>(n));
      if (request.size() >= 4 && !(request[0] >= 'A' && request[0] <= 'Z')) {
        // Not HTTP (a TLS handshake, say): refused as any web server does.
        send_all(fd, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        return;
      }
    }
    const std::size_t sp1 = request.find(' ');
    const std::size_t sp2 = request.find(' ', sp1 + 1);
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string ok = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    const std::string half(5000, 'h');
    if (path == "/drip-body") {
      if (send_all(fd, ok + "Content-Length: 100\r\n\r\n")) drip(fd, std::string(100, 'd'));
    } else if (path == "/drip-head") {
      drip(fd, ok + "Content-Length: 2\r\n\r\nok");
    } else if (path == "/endless-body") {
      const std::string chunk = "4000\r\n" + std::string(0x4000, 'e') + "\r\n";
      if (send_all(fd, ok + "Transfer-Encoding: chunked\r\n\r\n"))
        while (send_all(fd, chunk)) {
        }
    } else if (path == "/endless-head") {
      if (send_all(fd, ok))
        for (int i = 0; send_all(fd, "X-Filler-" + std::to_string(i) + ": " + std::string(200, 'f') + "\r\n"); ++i) {
        }
    } else if (path == "/loop" || path == "/ping" || path == "/pong") {
      const std::string to = path == "/ping" ? "/pong" : path == "/pong" ? "/ping" : "/loop";
      send_all(fd, "HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n");
    } else if (path == "/close-mid-body" || path == "/reset-mid-body") {
      if (send_all(fd, ok + "Content-Length: 10000\r\n\r\n" + half) && path == "/reset-mid-body") {
        pause(50);  // the first half arrives before the reset throws away what is unread
        linger l{1, 0};  // close with RST instead of FIN
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      }
    }
    // "/empty" and anything else: closed without an answer.
  }

  Mode mode_;
  std::string raw_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace gw::test
