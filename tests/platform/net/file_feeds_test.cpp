// Reading the title's own feed files: only the feeds its settings name and what lies in their
// folders, whatever an address tries.
#include "platform/net/file_feeds.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/net/http_request.hpp"

namespace {

namespace fs = std::filesystem;

// Builds a small folder tree in a fresh temporary directory and asks for its files through "file:"
// addresses. The set-up allows two feeds, and the tests check that these and the files in their
// folders are read while other addresses end in an error. The list of allowed feeds is shared by
// the whole process, so it is emptied after each test. A file outside the feed folder, with a
// symbolic link leading to it, serves as what must stay unread.
class FileFeedsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "gw-feeds-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; tmpl holds
    // the real name afterwards.
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    dir = tmpl;
    fs::create_directories(dir + "/feeds/pictures");
    std::ofstream(dir + "/feeds/promo.xml") << "<games/>";
    std::ofstream(dir + "/feeds/pictures/a.png") << "png";
    std::ofstream(dir + "/secret.txt") << "secret";
    fs::create_directories(dir + "/big");
    // One byte over the limit for feeds: 1048577 against 1048576.
    std::ofstream(dir + "/big/feed.xml", std::ios::binary) << std::string((1u << 20) + 1, 'x');
    fs::create_symlink(dir + "/secret.txt", dir + "/feeds/pictures/link.png");
    gw::FileFeeds::allow("file:" + dir + "/feeds/promo.xml");
    gw::FileFeeds::allow("file:" + dir + "/big/feed.xml");
  }
  void TearDown() override {
    gw::FileFeeds::forget_all();
    fs::remove_all(dir);
  }
  std::string dir;
};

}  // namespace

TEST_F(FileFeedsTest, OnlyConfiguredFeedsAndWhatLiesBesideThemAreRead) {
  struct Case {
    std::string address;
    const char* body;  // null: refused
  };
  const Case cases[] = {
      {"file:" + dir + "/feeds/promo.xml", "<games/>"},
      {"file://" + dir + "/feeds/promo.xml", "<games/>"},
      {"FILE:" + dir + "/feeds/pictures/a.png", "png"},
      {"file:" + dir + "/secret.txt", nullptr},
      {"file:" + dir + "/feeds/pictures/../../secret.txt", nullptr},
      {"file:" + dir + "/feeds/pictures/../promo.xml", nullptr},  // no ".." at all
      {"file:" + dir + "/feeds/pictures/link.png", nullptr},      // a link leading out
      {"file:" + dir + "/feeds/pictures", nullptr},
      {"file:" + dir + "/feeds/missing.png", nullptr},
      {"file://otherhost" + dir + "/feeds/promo.xml", nullptr},
      {"file:" + dir + "/feeds/pictures/a.png?x=1", nullptr},
      {"file:" + dir + "/feeds/pictures/a%2epng", nullptr},
      {"file:/etc/hostname", nullptr},
      {"file:", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto r = gw::HttpRequest::get(c.address, gw::HttpRequest::Kind::Picture);
    ASSERT_TRUE(r->done()) << "files are read at once";
    if (c.body) {
      EXPECT_EQ(r->error(), "");
      EXPECT_EQ(r->text(), c.body);
      EXPECT_EQ(r->progress(), 1.0f);
    } else {
      EXPECT_NE(r->error(), "");
      // A refusal must not hand over the contents along with its error.
      EXPECT_NE(r->text(), "secret");
    }
  }
}

TEST_F(FileFeedsTest, RelativeAddressesAreInTheAssetsFolderAndFilesHaveTheSizeLimit) {
  gw::Engine engine;
  engine.set_assets_dir(dir);
  // The feed was allowed by its absolute path, so a relative address has to be resolved against
  // the assets folder before it is compared.
  EXPECT_EQ(gw::HttpRequest::get("file:feeds/promo.xml")->text(), "<games/>")
      << "the configured feed, found in the assets";
  EXPECT_EQ(gw::HttpRequest::get("file:feeds/pictures/a.png")->text(), "png");
  engine.set_assets_dir(dir + "/feeds");
  // The same address now leads to feeds/feeds/promo.xml under dir, which does not exist.
  EXPECT_NE(gw::HttpRequest::get("file:feeds/promo.xml")->error(), "") << "no such file in these assets";

  auto big = gw::HttpRequest::get("file:" + dir + "/big/feed.xml", gw::HttpRequest::Kind::Feed);
  EXPECT_NE(big->error().find("larger than 1048576 bytes"), std::string::npos) << big->error();
  // The same file passes as a picture, because the limit depends on the kind of request.
  EXPECT_EQ(gw::HttpRequest::get("file:" + dir + "/big/feed.xml", gw::HttpRequest::Kind::Picture)->error(), "");
}
