/*
 * Turns `file:` addresses into file contents, for allowed feeds and what lies under their folders.
 * read() checks the address as text, makes a path of it, follows its links on disk, and then
 * compares and opens only that resolved path. The allowed addresses are one list for the whole
 * process, kept without a lock, so allow() has to come before the read() that relies on it.
 */
#include "platform/net/file_feeds.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/core/engine.hpp"

namespace gw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>& allowed() {
  static std::vector<std::string> a;
  return a;
}

std::string assets_folder() { return Engine::exists() ? Engine::current().assets_dir() : std::string(GW_ASSETS_DIR); }

// The path an address names, before links are followed; none for a malformed address.
std::optional<fs::path> path_of(std::string_view address) {
  if (!FileFeeds::is_file_address(address)) return std::nullopt;
  std::string_view rest = address.substr(5);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    if (!rest.starts_with('/')) return std::nullopt;  // "file://host/...": no other machines
  }
  if (rest.empty() || rest.size() > 1024) return std::nullopt;
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 names
  // would be refused.
  for (char c : rest)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '%' || c == '?' || c == '#' || c == '\\')
      return std::nullopt;
  const fs::path p(rest);
  for (const fs::path& step : p)
    if (step == "..") return std::nullopt;
  return p.is_absolute() ? p : fs::path(assets_folder()) / p;
}

// canonical() fails for a path that does not exist, so none also means a missing file.
std::optional<fs::path> real_path(const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::canonical(p, ec);
  if (ec) return std::nullopt;
  return r;
}

// Compares whole steps, not text: "/a/feeds2/x" is not within "/a/feeds". The folder itself does
// not count either, as a step must be left over. Both paths must already be resolved.
bool within(const fs::path& file, const fs::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
    if (f == file.end() || *f != *d) return false;
  return f != file.end();
}

}  // namespace

void FileFeeds::allow(const std::string& address) {
  auto& a = allowed();
  if (std::find(a.begin(), a.end(), address) == a.end()) a.push_back(address);
}

void FileFeeds::forget_all() { allowed().clear(); }

bool FileFeeds::is_file_address(std::string_view url) {
  return url.size() >= 5 && std::equal(url.begin(), url.begin() + 5, "file:", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
         });
}

bool FileFeeds::read(std::string_view address, std::size_t limit, std::string& body, std::string& error) {
  const std::optional<fs::path> wanted = path_of(address);
  if (!wanted) {
    error = "malformed file address";
    return false;
  }
  const std::optional<fs::path> real = real_path(*wanted);
  bool permitted = false;
  if (real) {
    // Feeds are resolved again at each read; one missing from disk is skipped and so opens nothing
    // beside it.
    for (const std::string& feed : allowed()) {
      const std::optional<fs::path> feed_path = path_of(feed);
      if (!feed_path) continue;
      const std::optional<fs::path> feed_real = real_path(*feed_path);
      if (!feed_real) continue;
      if (*feed_real == *real || within(*real, feed_real->parent_path())) {
        permitted = true;
        break;
      }
    }
  }
  if (!permitted) {
    error = real ? "not a feed of this title or a picture beside one" : "no such file";
    return false;
  }
  std::error_code ec;
  // A subfolder of a feed's folder passes the check above and is stopped here.
  if (!fs::is_regular_file(*real, ec)) {
    error = "not a regular file";
    return false;
  }
  std::ifstream in(*real, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  body.clear();
  std::array<char, 16 * 1024> chunk;  // on the stack: no block to allocate and clear for every read
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last, short read fails the stream, but gcount() still tells what came: 20000 bytes
    // arrive as 16384, then 3616.
    body.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (body.size() > limit) {
      body.resize(limit);
      error = "the file is larger than " + std::to_string(limit) + " bytes";
      return false;
    }
  }
  // Only bad() means an error, since reaching the end sets the fail bit too.
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return true;
}

}  // namespace gw
