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

#include "platform/core/log.hpp"
#include "platform/net/file_feeds.hpp"
#include "platform/net/http_request.hpp"
#include "platform/picture/picture_registry.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// An 8 x 4 picture: the left half opaque red, the right half half-transparent blue.
SDL_Surface* two_colours() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_RGBA32);
  const SDL_Rect left{0, 0, 4, 4}, right{4, 0, 4, 4};
  SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 128));
  return s;
}

std::string encoded(bool jpeg) {
  SDL_Surface* s = two_colours();
  // Each test runs in its own process and CTest runs them side by side: a name per process.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("gw-pic-" + std::to_string(::getpid()) + (jpeg ? ".jpg" : ".png"))).string();
  const int r = jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  EXPECT_EQ(r, 0) << IMG_GetError();
  std::string bytes = read_file(path);
  std::filesystem::remove(path);
  return bytes;
}

const std::uint8_t* pixel(const gw::Picture& p, int x, int y) { return &p.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4]; }

}  // namespace

TEST(PictureDecoder, PngAndJpegBecomeRgbaRowsTopToBottom) {
  for (bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "png");
    std::string error;
    auto p = gw::PictureDecoder::decode(encoded(jpeg), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 8);
    EXPECT_EQ(p->height, 4);
    ASSERT_EQ(p->pixels.size(), 8u * 4u * 4u);
    const int tolerance = jpeg ? 40 : 0;  // JPEG is lossy and keeps no alpha: saved as opaque
    EXPECT_NEAR(pixel(*p, 0, 3)[0], 255, tolerance);
    EXPECT_NEAR(pixel(*p, 0, 3)[2], 0, tolerance);
    EXPECT_NEAR(pixel(*p, 7, 0)[0], 0, tolerance);
    EXPECT_NEAR(pixel(*p, 7, 0)[2], 255, tolerance);
    EXPECT_EQ(pixel(*p, 7, 0)[3], jpeg ? 255 : 128);
  }
}

TEST(PictureDecoder, WhatIsNoPictureIsRefusedWithAReason) {
  std::string png = encoded(false);
  std::string huge = png.substr(0, 33);
  huge.replace(16, 4, std::string("\x00\x01\x86\xa0", 4));  // width 100000
  std::string truncated = png.substr(0, png.size() / 2);
  SDL_Surface* s = two_colours();
  const std::string bmp_path =
      (std::filesystem::temp_directory_path() / ("gw-pic-" + std::to_string(::getpid()) + ".bmp")).string();
  SDL_SaveBMP(s, bmp_path.c_str());
  SDL_FreeSurface(s);
  const std::string bmp = read_file(bmp_path);
  std::filesystem::remove(bmp_path);

  struct Case {
    const char* what;
    std::string bytes;
    const char* reason_has;
  };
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
    std::string error;
    EXPECT_FALSE(gw::PictureDecoder::decode(c.bytes, &error));
    EXPECT_NE(error.find(c.reason_has), std::string::npos) << error;
  }
}

TEST(PictureDecoder, TheBundledPromotionPicturesDecode) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(GW_ASSETS_DIR) + "/feeds/pictures")) {
    if (e.path().extension() != ".png") continue;
    SCOPED_TRACE(e.path().string());
    std::string error;
    auto p = gw::PictureDecoder::decode(read_file(e.path().string()), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 512);
    EXPECT_EQ(p->height, 512);
    ++count;
  }
  EXPECT_GE(count, 5);
}

TEST(PictureDecoder, ARequestDecodesItsBodyOnceAndSaysOnceWhyNot) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("gw-pic-feed-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/feed.xml") << "<games/>";
  std::ofstream(dir + "/fake.png") << "not really a picture";
  gw::FileFeeds::allow("file:" + dir + "/feed.xml");
  gw::log::Capture log;
  auto r = gw::HttpRequest::get("file:" + dir + "/fake.png", gw::HttpRequest::Kind::Picture);
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->error(), "") << "the download itself is fine";
  EXPECT_FALSE(r->picture());
  EXPECT_FALSE(r->picture());
  EXPECT_EQ(log.count("picture file:" + dir + "/fake.png: not a PNG or JPEG picture"), 1);
  gw::FileFeeds::forget_all();
  std::filesystem::remove_all(dir);
}

TEST(PictureRegistry, HoldsAFewPicturesByNameAndDropsTheOldestFirst) {
  gw::PictureRegistry::clear();
  auto pic = [](int w) {
    auto p = std::make_shared<gw::Picture>();
    p->width = w;
    return std::shared_ptr<const gw::Picture>(p);
  };
  EXPECT_EQ(gw::PictureRegistry::picture_name_for_url("http://a/b.png"), "promo:http://a/b.png");
  for (std::size_t i = 0; i < gw::PictureRegistry::kCapacity; ++i) gw::PictureRegistry::put("p" + std::to_string(i), pic(int(i)));
  gw::PictureRegistry::put("p0", pic(100));  // replacing makes it the newest
  gw::PictureRegistry::put("extra", pic(7));
  EXPECT_EQ(gw::PictureRegistry::size(), gw::PictureRegistry::kCapacity);
  EXPECT_FALSE(gw::PictureRegistry::find("p1")) << "the oldest went";
  ASSERT_TRUE(gw::PictureRegistry::find("p0"));
  EXPECT_EQ(gw::PictureRegistry::find("p0")->width, 100);
  EXPECT_EQ(gw::PictureRegistry::find("extra")->width, 7);
  gw::PictureRegistry::put("extra", nullptr);
  EXPECT_FALSE(gw::PictureRegistry::find("extra"));
  gw::PictureRegistry::clear();
}
