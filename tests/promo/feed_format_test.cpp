// The feed format's small rules: how an `id` is read, and which address a title's settings make.
#include <gtest/gtest.h>

#include "platform/app/app.hpp"
#include "platform/net/file_feeds.hpp"
#include "promo/feed_reader.hpp"

TEST(FeedFormat, AnIdIsAWholeNumberInTheSixteenBitRange) {
  struct Case {
    const char* text;
    std::optional<int> id;
  };
  // Whitespace around the number and one leading sign are accepted, but nothing may stand between
  // sign and digits. Out-of-range values are refused, not clamped or wrapped: 32767 passes and
  // 32768 gives nullopt, as does a number too long for 64 bits.
  const Case cases[] = {
      {"1", 1},
      {" 2 ", 2},
      {"\t+3\r\n", 3},
      {"-4", -4},
      {"007", 7},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"1.0", std::nullopt},
      {"0x2", std::nullopt},
      {"1 2", std::nullopt},
      {"two", std::nullopt},
      {"+ 1", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // an Arabic-Indic one: ASCII digits only
  };
  for (const Case& c : cases) EXPECT_EQ(FeedReader::parse_id(c.text), c.id) << '"' << c.text << '"';
}

TEST(FeedFormat, FeedAddressesComeFromTheTitlesSettings) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::string address;
  };
  const Case cases[] = {
      {{}, "file:feeds/Int_Kivo_Google.xml"},                                                // the bundled sample
      {{{"promo_feed_host", "feeds.example"}}, "http://feeds.example/Int_Kivo_Google.xml"},  // plain HTTP
      {{{"promo_feed_host", "https://feeds.example/"}}, "https://feeds.example/Int_Kivo_Google.xml"},
      {{{"promo_feed_host", "127.0.0.1:8080"}, {"promo_feed_path_web", "promo/web.xml"}},
       "http://127.0.0.1:8080/promo/web.xml"},
      {{{"promo_feed_host", "file:/srv/feeds"}}, "file:/srv/feeds/Int_Kivo_Google.xml"},
  };
  for (const Case& c : cases) {
    // A new identity for each case, so a path set by one case cannot leak into the next.
    gw::AppIdentity id;
    id.settings = c.settings;
    gw::App::set_identity(id);
    EXPECT_EQ(FeedReader::feed_address("promo_feed_host", "promo_feed_path_web", "/Int_Kivo_Google.xml"), c.address);
  }
  // The identity is process-wide; later tests must not inherit the last case's host.
  gw::App::set_identity({});
  gw::FileFeeds::forget_all();
}
