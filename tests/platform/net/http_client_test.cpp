// Downloads against a real server on 127.0.0.1: answers, every kind of failure, the limits,
// the refused addresses, and a frame loop that never waits on the network.
#include "platform/net/http_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "net_test_support.hpp"
#include "platform/core/log.hpp"
#include "platform/net/http_request.hpp"
#include "test_http_server.hpp"

namespace {

using gw::HttpRequest;
using gw::test::Route;
using Kind = gw::HttpRequest::Kind;

// Runs downloads against a local test server and checks how each one ends. A test gives the server
// a route, starts a request and then runs engine frames until it is done; the client does its work
// in those frames as a system of the engine. Requests find the client through
// HttpClient::current() and are not handed one. The last two tests do without the fixture, to see
// what becomes of requests when the client goes away or was never there.
constexpr std::size_t kMiB = 1u << 20;

class Http : public ::testing::Test {
protected:
  void SetUp() override { engine.add_system(&http); }
  void TearDown() override { engine.remove_system(&http); }

  std::shared_ptr<HttpRequest> fetch(const std::string& path, Kind kind = Kind::Feed) {
    auto r = HttpRequest::get(server.url(path), kind);
    // Only records a failure, so a request that did not finish in time is still returned and the
    // caller's checks run on it.
    EXPECT_TRUE(gw::test::run_until(engine, [&] { return r->done(); })) << path << " never finished";
    return r;
  }

  // Members are destroyed in reverse order, so the client goes before the engine and the server it
  // talks to.
  gw::test::TestHttpServer server;
  gw::Engine engine;
  gw::HttpClient http{gw::test::quick_limits()};
  gw::log::Capture log;
};

}  // namespace

TEST_F(Http, AnAnsweredRequestGivesItsBodyAndFullProgress) {
  server.route("/feed.xml", Route::answer("<games><count id=\"1\"/></games>"));
  auto r = HttpRequest::get(server.url("/feed.xml"));
  EXPECT_FALSE(r->done()) << "a web request is never finished in the call that starts it";
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return r->done(); }));
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), "<games><count id=\"1\"/></games>");
  EXPECT_EQ(r->progress(), 1.0f);
  EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(Http, EveryFailureEndsWithAnErrorAndProgressBelowOne) {
  // With 1 MiB per chunk, 20 chunks exceed both limits, while 2 chunks exceed the 1 MiB of a feed
  // but stay under the 8 MiB of a picture.
  const std::string chunk(kMiB, 'x');
  server.route("/missing", Route::answer("<html>gone</html>", 404));
  server.route("/broken", Route::answer("oops", 500));
  server.route("/hang", Route::hanging());
  server.route("/huge", Route::answer(chunk).repeated(20));
  server.route("/huge-unannounced", Route::answer(chunk).repeated(20).unannounced());
  server.route("/two-mib", Route::answer(chunk).repeated(2).unannounced());
  // hop0 to hop5 each redirect to the next, and hop6 answers. Starting at /hop1 takes five
  // redirects, which is allowed; starting at /hop0 takes six, which is not.
  for (int i = 0; i < 6; ++i) server.route("/hop" + std::to_string(i), Route::redirect("/hop" + std::to_string(i + 1)));
  server.route("/hop6", Route::answer("arrived"));
  server.route("/to-ftp", Route::redirect("ftp://127.0.0.1/feed.xml"));
  server.route("/to-file", Route::redirect("file:///etc/passwd"));

  struct Case {
    std::string path;
    Kind kind;
    std::string error_has;  // empty: succeeds
  };
  const Case cases[] = {
      {"/missing", Kind::Feed, "HTTP 404 from the server"},
      {"/broken", Kind::Picture, "HTTP 500 from the server"},
      {"/hang", Kind::Feed, "timed out"},
      {"/huge", Kind::Feed, "larger than 1048576 bytes"},
      {"/huge", Kind::Picture, "larger than 8388608 bytes"},
      {"/huge-unannounced", Kind::Feed, "larger than 1048576 bytes"},
      {"/huge-unannounced", Kind::Picture, "larger than 8388608 bytes"},
      {"/two-mib", Kind::Feed, "larger than 1048576 bytes"},
      {"/two-mib", Kind::Picture, ""},  // a picture may be bigger than a feed
      {"/hop1", Kind::Feed, ""},        // five redirects are followed
      {"/hop0", Kind::Feed, "redirect"},
      {"/to-ftp", Kind::Feed, "ftp"},
      {"/to-file", Kind::Feed, "file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = fetch(c.path, c.kind);
    if (c.error_has.empty()) {
      EXPECT_EQ(r->error(), "");
      EXPECT_EQ(r->progress(), 1.0f);
      continue;
    }
    EXPECT_NE(r->error().find(c.error_has), std::string::npos) << r->error();
    // This covers error pages too: the 404 body arrives whole, yet its progress must stay below 1.
    EXPECT_LT(r->progress(), 1.0f);
    // What is kept of an oversized body must not exceed the limit for that kind of request, even
    // if the server never announced the size.
    EXPECT_LE(r->text().size(), r->byte_limit(http.limits()));
  }
  EXPECT_EQ(fetch("/missing")->text(), "<html>gone</html>") << "an error page is still there to read";
  EXPECT_EQ(fetch("/hop1")->text(), "arrived");
  EXPECT_EQ(fetch("/to-file")->text(), "");

  // Nothing listens on this port, so the connection itself fails. The wording of the error is left
  // open.
  auto refused = HttpRequest::get("http://127.0.0.1:" + std::to_string(gw::test::unused_loopback_port()) + "/feed.xml");
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return refused->done(); }));
  EXPECT_NE(refused->error(), "");
}

TEST_F(Http, OnlyWebAddressesReachTheNetwork) {
  server.route("/feed.xml", Route::answer("ok"));
  // replace(0, 4, "ftp") swaps the leading "http" and keeps the rest, so the address still points
  // at the real server. With the two that add a space or a newline, it would show up in the hit
  // count if it were sent.
  for (const std::string& url : {server.url("/feed.xml").replace(0, 4, "ftp"), std::string("gopher://127.0.0.1/x"),
                                 std::string("file:///etc/passwd"), std::string("file:/etc/hostname"),
                                 std::string("javascript:alert(1)"), std::string(""), server.url("/feed.xml") + " x",
                                 server.url("/feed.xml") + "\n", "http://" + std::string(3000, 'a')}) {
    SCOPED_TRACE(url);
    auto r = HttpRequest::get(url);
    EXPECT_TRUE(r->done()) << "refused at once";
    EXPECT_NE(r->error(), "");
  }
  EXPECT_EQ(server.hits("/feed.xml"), 0);
  auto upper = HttpRequest::get("HTTP://" + server.host() + "/feed.xml");
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return upper->done(); }));
  EXPECT_EQ(upper->error(), "") << "the scheme is not case-sensitive";
}

TEST_F(Http, TheFrameLoopGoesOnWhileAServerHangs) {
  server.route("/hang", Route::hanging());
  auto r = HttpRequest::get(server.url("/hang"));
  int frames = 0;
  double slowest = 0;
  const double game_start = engine.time().game_time();
  // The condition runs a frame of its own each time it is asked, so that this frame can be timed
  // and counted.
  ASSERT_TRUE(gw::test::run_until(engine, [&] {
    const auto t0 = std::chrono::steady_clock::now();
    engine.frame(gw::test::kFrame);
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
    return r->done();
  }));
  EXPECT_GE(frames, 20) << "frames went on through 400 ms of hanging server";
  // A frame that waited for the server would last its whole timeout; a loaded machine can make
  // an ordinary frame slow, but not that slow.
  EXPECT_LT(slowest, 0.9 * double(http.limits().total_timeout_ms) / 1000.0) << "no frame waits out the hanging server";
  EXPECT_GT(engine.time().game_time() - game_start, 1.0);
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
}

TEST_F(Http, ProgressGrowsAsTheBodyArrives) {
  // The server stops after 16 of 64 KiB, which makes the expected progress exactly 16 / 64 = 0.25.
  server.route("/slow", Route::answer(std::string(64 * 1024, 'p')).stalled_at(16 * 1024));
  auto r = HttpRequest::get(server.url("/slow"), Kind::Picture);
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return r->progress() >= 0.25f; }));
  // More frames run while the server holds back, to show that progress stays where it is when no
  // data comes.
  gw::test::run_wall(engine, 0.02);
  EXPECT_FALSE(r->done());
  EXPECT_EQ(r->progress(), 0.25f) << "a quarter arrived, and the server holds the rest back";
  server.release();
  ASSERT_TRUE(gw::test::run_until(engine, [&] { return r->done(); }));
  EXPECT_EQ(r->progress(), 1.0f);
  EXPECT_EQ(r->text().size(), 64u * 1024u);
}

// The client lives in an inner block and the request is held outside it, so the request can be
// examined after the client is destroyed.
TEST(HttpClientLife, ClosingTheClientEndsWhatItWasDownloading) {
  gw::test::TestHttpServer server;
  server.route("/hang", Route::hanging());
  std::shared_ptr<HttpRequest> r;
  {
    gw::HttpClient http(gw::test::quick_limits());
    ASSERT_EQ(gw::HttpClient::current(), &http);
    r = HttpRequest::get(server.url("/hang"));
    // There is no engine here, so the client is polled by hand. That gets the download under way
    // before the client is closed.
    for (int i = 0; i < 20; ++i) http.poll();
    EXPECT_EQ(http.in_flight(), 1u);
  }
  EXPECT_EQ(gw::HttpClient::current(), nullptr);
  // No frame or poll runs after the block, so the client's destructor must have ended the request.
  EXPECT_TRUE(r->done());
  EXPECT_NE(r->error(), "");
  EXPECT_LT(r->progress(), 1.0f);
}

TEST(HttpWithoutClient, WebAddressesFailAtOnce) {
  // The test rests on no client being alive in the process; one left by another test would take
  // the request.
  ASSERT_EQ(gw::HttpClient::current(), nullptr);
  auto r = HttpRequest::get("http://127.0.0.1:9/feed.xml");
  EXPECT_TRUE(r->done());
  EXPECT_NE(r->error().find("no network"), std::string::npos) << r->error();
}
