// The feed and picture downloads against hostile servers on 127.0.0.1, all at once: answers
// dripped a byte a second, endless bodies and headers, redirect loops, connections closed or
// reset mid-body, and broken or untrusted TLS. (Hanging servers, huge bodies and too many
// redirects in a chain are in tests/platform/net/http_client_test.cpp.) Every download ends
// within the total timeout with an error that says what happened, a failed picture is logged
// once with its address, frames stay short the whole time and memory stays within the limits.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/http_client.hpp"
#include "platform/net/http_request.hpp"
#include "robustness/hostile_server.hpp"
#include "robustness/robustness_support.hpp"

namespace {

using gw::HttpRequest;
using Kind = gw::HttpRequest::Kind;

// g++ says it builds with AddressSanitizer one way, clang another.
#if defined(__SANITIZE_ADDRESS__)
#define GW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_UNDER_ASAN 1
#endif
#endif

#if defined(GW_UNDER_ASAN)
// ASan's allocator makes OpenSSL's many small allocations (reading the certificates) several
// times slower, and keeps freed memory aside for a while: the bounds grow with it.
constexpr double kSlack = 8.0;
#else
constexpr double kSlack = 1.0;
#endif

// The game's limits but for time: a drip would otherwise take the full 30 s to time out.
gw::HttpLimits hostile_limits() {
  gw::HttpLimits l;
  l.connect_timeout_ms = 1000;
  l.total_timeout_ms = 2000;
  l.max_in_flight = 64;  // every case of both kinds at once
  return l;
}

// `openssl s_server` with a certificate it made for itself: real TLS that no client trusts.
// Without the openssl program there is none, and the case is left out with a note.
class UntrustedTlsServer {
public:
  UntrustedTlsServer() {
    if (::access("/usr/bin/openssl", X_OK) != 0) return;
    const std::string key = dir_ / "key.pem", cert = dir_ / "cert.pem";
    if (run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"}) != 0)
      return;
    port_ = gw::test::unused_loopback_port();
    pid_ = spawn({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert", cert,
                  "-key", key, "-www", "-quiet"});
    // Ready once it takes connections; at most 5 s.
    for (int i = 0; i < 500 && !accepts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!accepts()) stop();
  }
  ~UntrustedTlsServer() { stop(); }
  bool running() const { return pid_ > 0; }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

private:
  static pid_t spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }
  static int run(std::vector<std::string> args) {
    const pid_t pid = spawn(std::move(args));
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool accepts() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  gw::test::TempDir dir_{"gw-tls"};
  int port_ = 0;
  pid_t pid_ = -1;
};

// This thread's CPU time in ms: what a frame itself costs, whatever else the machine runs
// (the tests run side by side).
double thread_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::size_t peak_resident_bytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<std::size_t>(u.ru_maxrss) * 1024;
}

}  // namespace

TEST(HostileDownloads, EveryDownloadEndsInTimeAndSaysWhatHappened) {
  gw::test::HostileServer http;
  gw::test::HostileServer garbage(gw::test::HostileServer::Mode::raw_reply, std::string(64, '\x17') + "no TLS here");
  gw::test::HostileServer silent(gw::test::HostileServer::Mode::silent);
  UntrustedTlsServer untrusted;

  struct Case {
    std::string name;
    std::string url;
    std::string error_has;  // what the error says happened
  };
  std::vector<Case> cases = {
      {"a body dripped a byte a second", http.url("/drip-body"), "timed out"},
      {"headers dripped a byte a second", http.url("/drip-head"), "timed out"},
      {"a body that never ends", http.url("/endless-body"), "the body is larger than"},
      {"headers that never end", http.url("/endless-head"), "header"},
      {"a redirect to itself", http.url("/loop"), "redirects followed"},
      {"two redirecting to each other", http.url("/ping"), "redirects followed"},
      {"closed mid-body", http.url("/close-mid-body"), "5000 bytes remaining"},
      {"reset mid-body", http.url("/reset-mid-body"), "reset"},
      {"closed without a word", http.url("/empty"), "Empty reply"},
      {"plain HTTP where TLS was asked", http.url("/empty", "https"), "wrong version number"},
      {"garbage for a TLS handshake", garbage.url("/feed.xml", "https"), "SSL"},
      {"a TLS server that never answers", silent.url("/feed.xml", "https"), "SSL connection timeout"},
  };
  if (untrusted.running())
    cases.push_back({"a certificate nobody signed", untrusted.url("/feed.xml"), "SSL certificate problem"});
  else std::printf("hostile downloads: no openssl program, the untrusted certificate case is left out\n");

  gw::Engine engine;
  gw::HttpClient client(hostile_limits());
  engine.add_system(&client);
  gw::log::Capture log;
  const std::size_t resident_before = gw::test::resident_bytes();

  struct Started {
    const Case* c;
    Kind kind;
    std::shared_ptr<HttpRequest> request;
  };
  std::vector<Started> started;
  for (const Case& c : cases)
    for (Kind kind : {Kind::Feed, Kind::Picture}) started.push_back({&c, kind, HttpRequest::get(c.url, kind)});
  const auto all_done = [&] {
    return std::all_of(started.begin(), started.end(), [](const Started& s) { return s.request->done(); });
  };

  // Frames as the game runs them, with the wall clock bounding the wait.
  const auto t0 = std::chrono::steady_clock::now();
  const auto seconds_since = [](auto t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  std::vector<double> frame_ms, frame_cpu_ms;
  while (!all_done() && seconds_since(t0) < 60.0) {
    const auto f0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_ms();
    engine.frame(1.0 / 60.0);
    frame_cpu_ms.push_back(thread_cpu_ms() - c0);
    frame_ms.push_back(seconds_since(f0) * 1000.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double took = seconds_since(t0);
  engine.remove_system(&client);

  ASSERT_TRUE(all_done()) << "every download ended";
  // The total timeout (2 s) ends every one; a download without it runs into the 60 s above.
  // The room beyond the timeout is for a loaded machine: the timing goal is the benchmark's.
  EXPECT_LT(took, 4 * 2.0) << "within the total timeout, and a loaded machine's share";
  std::sort(frame_ms.begin(), frame_ms.end());
  std::sort(frame_cpu_ms.begin(), frame_cpu_ms.end());
  const double median = frame_ms[frame_ms.size() / 2], slowest = frame_ms.back();
  const double p99 = frame_ms[frame_ms.size() * 99 / 100];
  const double slowest_cpu = frame_cpu_ms.back(), p99_cpu = frame_cpu_ms[frame_cpu_ms.size() * 99 / 100];
  // One frame reads the system's certificates (about 30 ms, once per client): before they
  // were cached, every https download parsed them in its first frame and this frame cost
  // 200-400 ms. Bodies arrive at most 256 KiB a frame per download. Judged on CPU time, with
  // room for the sanitizers; wall times are printed.
  EXPECT_LT(slowest_cpu, 100.0 * kSlack) << "no frame did the network's work for long";
  EXPECT_LT(p99_cpu, 10.0 * kSlack) << "frames stay short while the servers misbehave";
  for (const Started& s : started) {
    SCOPED_TRACE(s.c->name + (s.kind == Kind::Feed ? " (feed)" : " (picture)"));
    const std::string& e = s.request->error();
    EXPECT_NE(e.find(s.c->error_has), std::string::npos) << e;
    EXPECT_LE(s.request->text().size(), s.request->byte_limit(client.limits()));
    EXPECT_LT(s.request->progress(), 1.0f);
    if (s.kind == Kind::Picture) {
      EXPECT_EQ(log.count("picture download failed: " + s.c->url + ": " + e), 1) << "logged once with its address";
    }
  }
  // The limits hold back the endless body (8 MiB for a picture, 1 MiB for a feed).
  const std::size_t grown = peak_resident_bytes() > resident_before ? peak_resident_bytes() - resident_before : 0;
  EXPECT_LT(double(grown), 96.0 * kSlack * (1 << 20));
  std::printf(
      "hostile downloads: %zu downloads of %zu cases over %.2f s, %zu frames; wall median %.2f ms, 99th "
      "percentile %.2f ms, slowest %.2f ms; CPU 99th percentile %.2f ms, slowest %.2f ms; peak memory %.1f MiB "
      "above the start\n",
      started.size(), cases.size(), took, frame_ms.size(), median, p99, slowest, p99_cpu, slowest_cpu,
      double(grown) / (1 << 20));
}
