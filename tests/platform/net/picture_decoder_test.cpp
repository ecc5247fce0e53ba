// Downloaded pictures: PNG and JPEG become RGBA pixels; anything else, and pictures that claim
// to be enormous, are refused with a reason; the named store the UI reads them from.
#include "platform/picture/picture_decoder.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_client.hpp"
#include "platform/net/http_request.hpp"
#include "platform/picture/picture_registry.hpp"
#include "net_test_support.hpp"
#include "test_support.hpp"

namespace {

// Small pictures are drawn with SDL, saved to a temporary directory and read back as bytes, and
// those bytes, whole, cut short or with a rewritten header, go through the decoder. The first
// tests call the decoder directly; two later ones reach it through file: requests, first without a
// client and then with one that decodes off the frame. Those two change which files may be read,
// so they end by forgetting that again. The last two fill the picture store, which is shared by
// the whole process and is therefore cleared at the start and end of each.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A picture of w x h: the left half opaque red, the right half half-transparent blue.
SDL_Surface* two_colours(int w = 8, int h = 4) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // The right part takes w - w / 2, not w / 2, so that an odd width leaves no column unpainted: 5
  // splits into 2 and 3.
  const SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
  // SDL_FillRect stores the mapped value as it is and does not blend, so the alpha of 128 below
  // ends up in the surface unchanged.
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 128));
  return s;
}

std::string encoded(bool jpeg, int w = 8, int h = 4) {
  SDL_Surface* s = two_colours(w, h);
  const gw::test::TempDir dir("gw-pic");
  const std::string path = dir / (jpeg ? "p.jpg" : "p.png");
  const int r = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  // EXPECT, because ASSERT can only be used in functions that return void. After a failed save the
  // function goes on and returns whatever could be read, possibly nothing.
  EXPECT_EQ(r, 0) << IMG_GetError();
  return read_file(path);
}

// A PNG that says it is w x h: a real one's header with the size written over (its checksum no
// longer matches, which the budget check never gets far enough to see).
std::string claims(int w, int h) {
  std::string png = encoded(false);
  const auto be32 = [](int v) {
    const auto u = static_cast<std::uint32_t>(v);
    // Highest byte first, as PNG stores its numbers: 4096 becomes 00 00 10 00. The braces build
    // the string from four characters, so zero bytes are kept.
    return std::string{char(u >> 24), char((u >> 16) & 0xff), char((u >> 8) & 0xff), char(u & 0xff)};
  };
  // A PNG begins with 8 signature bytes, then the header chunk's length and type, 4 bytes each.
  // The width therefore sits at 16 and the height at 20, and replacing 4 bytes by 4 moves nothing
  // else.
  png.replace(16, 4, be32(w));
  png.replace(20, 4, be32(h));
  return png;
}

// Rows lie one after another without padding, 4 bytes a pixel: in an 8 wide picture (7, 0) starts
// at byte 28 and (0, 3) at byte 96. The position is not checked, and the pointer is good only
// while the picture's pixels stay put.
const std::uint8_t* pixel(const gw::Picture& p, int x, int y) {
  return &p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4];
}

}  // namespace

TEST(PictureDecoder, PngAndJpegBecomeRgbaRowsTopToBottom) {
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "png");
    std::string error;
    auto p = gw::PictureDecoder::decode(encoded(jpeg), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 8);
    EXPECT_EQ(p->height, 4);
    // Fatal on a mismatch, since the reads below index into the buffer. Here it must hold 128
    // bytes.
    ASSERT_EQ(p->pixels.size(), 8u * 4u * 4u);
    const int tolerance = jpeg ? 40 : 0;  // JPEG is lossy and keeps no alpha: saved as opaque
    // The outermost columns are compared because they lie farthest from the colour edge between x
    // = 3 and x = 4, where JPEG blurs most.
    EXPECT_NEAR(pixel(*p, 0, 3)[0], 255, tolerance);
    EXPECT_NEAR(pixel(*p, 0, 3)[2], 0, tolerance);
    EXPECT_NEAR(pixel(*p, 7, 0)[0], 0, tolerance);
    EXPECT_NEAR(pixel(*p, 7, 0)[2], 255, tolerance);
    // Blue is still 255 beside an alpha of 128, so colours come out unmultiplied; multiplied by
    // alpha, blue would be about 128.
    EXPECT_EQ(pixel(*p, 7, 0)[3], jpeg ? 255 : 128);
  }
}

TEST(PictureDecoder, WhatIsNoPictureIsRefusedWithAReason) {
  std::string png = encoded(false);
  // 33 bytes are the signature (8) and the complete header chunk (4 length, 4 type, 13 data, 4
  // checksum), with no pixel data behind them.
  std::string huge = png.substr(0, 33);
  // The length is passed because the text starts with a zero byte, at which a plain C string would
  // end.
  huge.replace(16, 4, std::string("\x00\x01\x86\xa0", 4));  // width 100000
  // Half the file still has the signature, so it is taken for a PNG and must fail for its
  // contents, not its format.
  std::string truncated = png.substr(0, png.size() / 2);
  SDL_Surface* s = two_colours();
  const gw::test::TempDir dir("gw-pic");
  const std::string bmp_path = dir / "p.bmp";
  SDL_SaveBMP(s, bmp_path.c_str());
  SDL_FreeSurface(s);
  const std::string bmp = read_file(bmp_path);

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason_has;
  };
  // The JPEG start also passes its length, 10, because its fifth byte is zero. It is expected to
  // fail as no JPEG at all, not as a damaged one.
  const Case cases[] = {
      {"nothing", "", "not a PNG or JPEG"},
      {"text", "<games><count id=\"3\"/></games>", "not a PNG or JPEG"},
      {"an error page", "<html><body>404</body></html>", "not a PNG or JPEG"},
      {"a BMP, which SDL could read", bmp, "not a PNG or JPEG"},
      {"a JPEG start and nothing else", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10), "not a PNG or JPEG"},
      {"a PNG 100000 pixels wide", huge, "refused"},
      {"half a PNG", truncated, "damaged PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh string for each case, so a reason left over from the one before cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(gw::PictureDecoder::decode(c.bytes, &error));
    EXPECT_NE(error.find(c.reason_has), std::string::npos) << error;
  }
}

// The budget is 2097152 pixels: 2048 x 1024 meets it exactly, 2049 x 1024 is 1024 over, 1448 x
// 1448 gives 2096704 and 1449 x 1449 gives 2099601. Two cases are refused for a side alone: 4097 x
// 1 is few pixels, and 1 x 2097152 is just the budget, but both have a side above 4096.
TEST(PictureDecoder, ThePixelBudgetIsCheckedBeforeDecoding) {
  struct Case {
    int w, h;
    bool within;
  };
  // 2 megapixels: a 2048 x 1024 banner, or a square a little over 1448 a side.
  const Case cases[] = {{4096, 4096, false}, {2048, 1024, true}, {2049, 1024, false}, {1448, 1448, true},
                        {1449, 1449, false}, {4096, 512, true},  {4097, 1, false},    {1, 2097152, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::string error;
    EXPECT_FALSE(gw::PictureDecoder::decode(claims(c.w, c.h), &error)) << "the body is 8 x 4, whatever it claims";
    // Decoding fails either way, so the reason shows which check stopped it: "refused" comes from
    // the budget, "damaged PNG" means the size was let through and the body was then tried.
    EXPECT_EQ(error.find("refused") != std::string::npos, !c.within) << error;
    if (c.within) {
      EXPECT_NE(error.find("damaged PNG"), std::string::npos) << error;
    }
  }
  // A real one at the budget decodes.
  std::string error;
  const auto big = gw::PictureDecoder::decode(encoded(false, 2048, 1024), &error);
  ASSERT_TRUE(big) << error;
  EXPECT_EQ(big->pixels.size(), 2048u * 1024u * 4u);
}

TEST(PictureDecoder, TheBundledPromotionPicturesDecode) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(GW_ASSETS_DIR) + "/feeds/pictures")) {
    // Other files in the directory are skipped and not counted.
    if (e.path().extension() != ".png") continue;
    SCOPED_TRACE(e.path().string());
    std::string error;
    auto p = gw::PictureDecoder::decode(read_file(e.path().string()), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 512);
    EXPECT_EQ(p->height, 512);
    ++count;
  }
  // Without this a directory holding no PNG would pass, as the loop would check nothing.
  EXPECT_GE(count, 5);
}

TEST(PictureDecoder, ARequestDecodesItsBodyOnceAndSaysOnceWhyNot) {
  const gw::test::TempDir tmp("gw-pic-feed");
  const std::string dir = tmp.path().string();
  std::ofstream(dir + "/feed.xml") << "<games/>";
  std::ofstream(dir + "/fake.png") << "not really a picture";
  // Only the feed is allowed by name, yet the picture lying beside it is expected to download too.
  gw::FileFeeds::allow("file:" + dir + "/feed.xml");
  gw::log::Capture log;
  auto r = gw::HttpRequest::get("file:" + dir + "/fake.png", gw::HttpRequest::Kind::Picture);
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->error(), "") << "the download itself is fine";
  // Asked twice on purpose: the second call must give the same answer without decoding, and so
  // logging, again.
  EXPECT_FALSE(r->picture());
  EXPECT_FALSE(r->picture());
  EXPECT_EQ(log.count("picture file:" + dir + "/fake.png: not a PNG or JPEG picture"), 1);
  gw::FileFeeds::forget_all();
}

// With a client, a picture is decoded on a worker thread and the game is handed the request
// finished, picture and all: as soon as it is ready in a window, on the sixth frame after it
// started on the fixed clock, whatever the decoder's speed.
TEST(PictureDecoder, AClientDecodesOffTheFrameAndHandsThePictureOverOnItsFrame) {
  const gw::test::TempDir tmp("gw-pic-feed");
  const std::string dir = tmp.path().string();
  std::ofstream(dir + "/feed.xml") << "<games/>";
  std::ofstream(dir + "/good.png", std::ios::binary) << encoded(false, 512, 512);
  std::ofstream(dir + "/fake.png") << "not really a picture";
  gw::FileFeeds::allow("file:" + dir + "/feed.xml");
  // Outside the loop, so that the count at the end covers both ways of delivery.
  gw::log::Capture log;
  for (const auto delivery : {gw::HttpClient::Delivery::WhenReady, gw::HttpClient::Delivery::OnFixedFrame}) {
    const bool fixed = delivery == gw::HttpClient::Delivery::OnFixedFrame;
    SCOPED_TRACE(fixed ? "on a fixed frame" : "when ready");
    gw::Engine engine;
    gw::HttpClient client({}, delivery);
    engine.add_system(&client);
    auto good = gw::HttpRequest::get("file:" + dir + "/good.png", gw::HttpRequest::Kind::Picture);
    auto fake = gw::HttpRequest::get("file:" + dir + "/fake.png", gw::HttpRequest::Kind::Picture);
    auto feed = gw::HttpRequest::get("file:" + dir + "/feed.xml", gw::HttpRequest::Kind::Feed);
    EXPECT_TRUE(feed->done()) << "a feed file is read at once";
    EXPECT_FALSE(good->done()) << "no picture is decoded in the call that asks for it";
    int frames = 0;
    // The condition is asked once before each frame and counts when it is not yet met, so `frames`
    // is the number of frames run until both pictures were there.
    ASSERT_TRUE(gw::test::run_until(engine, [&] {
      if (good->done() && fake->done()) return true;
      ++frames;
      return false;
    }));
    // Only the fixed delivery has a frame count to check; the other depends on how fast the worker
    // decodes.
    if (fixed) {
      EXPECT_EQ(frames, int(gw::HttpClient::kDeliveryFrames));
    }
    ASSERT_TRUE(good->picture());
    EXPECT_EQ(good->picture()->width, 512);
    EXPECT_FALSE(fake->picture());
    // The client lives in this pass of the loop only, so the engine has to let go of its pointer
    // before the client is destroyed.
    engine.remove_system(&client);
  }
  EXPECT_EQ(log.count("picture file:" + dir + "/fake.png: not a PNG or JPEG picture"), 1)
      << "the same failure the second time is counted, not logged again";
  gw::FileFeeds::forget_all();
}

TEST(PictureRegistry, KeepsToItsByteBudgetDroppingTheOldestButNeverTheNewest) {
  gw::PictureRegistry::clear();
  // Only the pixel bytes are filled in, as the budget is measured on them.
  auto pic = [](std::size_t bytes) {
    auto p = std::make_shared<gw::Picture>();
    p->pixels.resize(bytes);
    return std::shared_ptr<const gw::Picture>(p);
  };
  const std::size_t largest = std::size_t(gw::PictureDecoder::kMaxPixels) * 4;  // 8 MiB
  for (int i = 0; i < 6; ++i) gw::PictureRegistry::put("big" + std::to_string(i), pic(largest));
  EXPECT_LE(gw::PictureRegistry::bytes(), gw::PictureRegistry::kBudgetBytes);
  // Whole pictures that fit, rounded down. With six put in and big1 gone, at most four are left.
  EXPECT_EQ(gw::PictureRegistry::size(), gw::PictureRegistry::kBudgetBytes / largest);
  EXPECT_FALSE(gw::PictureRegistry::find("big1")) << "the oldest went first";
  EXPECT_TRUE(gw::PictureRegistry::find("big5"));
  // One byte over the whole budget: dropping all the others cannot make room, so the newest is
  // kept although the store is then above its limit.
  gw::PictureRegistry::put("huge", pic(gw::PictureRegistry::kBudgetBytes + 1));
  EXPECT_TRUE(gw::PictureRegistry::find("huge")) << "the newest stays, alone";
  EXPECT_EQ(gw::PictureRegistry::size(), 1u);
  gw::PictureRegistry::clear();
}

TEST(PictureRegistry, HoldsAFewPicturesByNameAndDropsTheOldestFirst) {
  gw::PictureRegistry::clear();
  auto pic = [](int w) {
    auto p = std::make_shared<gw::Picture>();
    p->width = w;
    return std::shared_ptr<const gw::Picture>(p);
  };
  EXPECT_EQ(gw::PictureRegistry::picture_name_for_url("http://a/b.png"), "promo:http://a/b.png");
  // Fills the store exactly, with p0 the oldest. Putting p0 again moves p1 into that place, so the
  // next new name pushes out p1.
  for (std::size_t i = 0; i < gw::PictureRegistry::kCapacity; ++i)
    gw::PictureRegistry::put("p" + std::to_string(i), pic(int(i)));
  gw::PictureRegistry::put("p0", pic(100));  // replacing makes it the newest
  gw::PictureRegistry::put("extra", pic(7));
  EXPECT_EQ(gw::PictureRegistry::size(), gw::PictureRegistry::kCapacity);
  EXPECT_FALSE(gw::PictureRegistry::find("p1")) << "the oldest went";
  ASSERT_TRUE(gw::PictureRegistry::find("p0"));
  EXPECT_EQ(gw::PictureRegistry::find("p0")->width, 100);
  EXPECT_EQ(gw::PictureRegistry::find("extra")->width, 7);
  // Putting a null picture takes the name out of the store.
  gw::PictureRegistry::put("extra", nullptr);
  EXPECT_FALSE(gw::PictureRegistry::find("extra"));
  gw::PictureRegistry::clear();
}
