#pragma once
// Servers on 127.0.0.1 that misbehave in the ways the download tests of tests/platform/net do
// not cover: answers dripped a byte a second, bodies and headers without end, redirect loops,
// connections closed or reset half-way, and TLS that is broken or untrusted.

#include <sys/socket.h>

#include <string>
#include <string_view>

#include "platform/net/loopback_server.hpp"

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

  explicit HostileServer(Mode mode = Mode::http, std::string raw = {})
      : mode_(mode), raw_(std::move(raw)), server_([this](int fd) { serve(fd); }) {}
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string url(std::string_view path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(server_.port()) + std::string(path);
  }
  // Bytes of body and header sent in all, to show a client stopped reading.
  std::size_t bytes_sent() const { return server_.bytes_sent(); }

private:
  bool send_all(int fd, std::string_view data) { return server_.send_all(fd, data); }
  bool pause(int ms) { return server_.pause(ms); }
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
      while (pause(LoopbackServer::kPollMs)) {
      }
      return;
    }
    std::string request;
    bool not_http = false;
    if (!server_.read_head(fd, request, [&](const std::string& r) {
          return not_http = r.size() >= 4 && !(r[0] >= 'A' && r[0] <= 'Z');
        })) {
      // Not HTTP (a TLS handshake, say): refused as any web server does.
      if (not_http) send_all(fd, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    const std::string path = LoopbackServer::path_of(request);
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
        pause(50);       // the first half arrives before the reset throws away what is unread
        linger l{1, 0};  // close with RST instead of FIN
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      }
    }
    // "/empty" and anything else: closed without an answer.
  }

  Mode mode_;
  std::string raw_;
  LoopbackServer server_;  // last: its threads stop before what they read goes
};

}  // namespace gw::test
