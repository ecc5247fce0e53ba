#pragma once
// The `file:` addresses a request may read: the feed files the title's settings name, and the
// pictures inside those feeds' folders. Everything else on disk is out of reach, whatever a
// scene or a downloaded feed says.
//
// Address forms: "file:feeds/promo.xml" (relative to the assets folder of the running engine),
// "file:/abs/promo.xml" and "file:///abs/promo.xml". No percent-escapes, no "?" or "#", no ".."
// step; a picture is within reach when its real path (links followed) lies under the real
// folder of an allowed feed.

#include <cstddef>
#include <string>
#include <string_view>

namespace gw {

class FileFeeds {
public:
  // Allows one feed address. Call it only with addresses from the title's settings.
  static void allow(const std::string& address);
  static void forget_all();  // tests
  static bool is_file_address(std::string_view url);

  // Reads an allowed feed, or a picture within an allowed feed's folder, of at most `limit`
  // bytes. False with the reason in `error` otherwise.
  static bool read(std::string_view address, std::size_t limit, std::string& body, std::string& error);
};

}  // namespace gw
