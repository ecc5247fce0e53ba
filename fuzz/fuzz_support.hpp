#pragma once
// What every fuzz target shares: a quiet log (millions of runs would flood stderr), a
// scratch folder for the files a target hands to code that reads from disk, and a copy of the
// game's assets whose promotion pictures are tiny.

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"

namespace gw::fuzz {

// The fuzz input as text (the readers take std::string).
inline std::string text_of(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, in memory when /dev/shm is there (a run writes a file per
// input, hundreds of thousands of times). libFuzzer leaves without running destructors, so
// scripts/fuzz removes it after the run; a target run by hand leaves its few files behind.
inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path d = base / ("gw-fuzz-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The game's assets in the scratch folder (every folder linked to the real one) but for the
// bundled feeds, whose promotion pictures are 2 x 2: an entry's picture is still fetched and
// decoded, but decoding is the picture target's to fuzz, and the game's 512 x 512 ones would
// cost most of each input of a target that only reaches them. Made once; returns its path.
inline const std::string& assets_with_tiny_pictures() {
  static const std::string dir = [] {
    namespace fs = std::filesystem;
    const fs::path real(GW_ASSETS_DIR);
    const fs::path assets = fs::path(scratch_dir()) / "assets";
    fs::create_directories(assets / "feeds" / "pictures");
    for (const auto& e : fs::directory_iterator(real))
      if (e.path().filename() != "feeds") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    SDL_Surface* tiny = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    for (const auto& e : fs::directory_iterator(real / "feeds"))
      if (e.path().extension() == ".xml") fs::copy_file(e.path(), assets / "feeds" / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "feeds" / "pictures"))
      IMG_SavePNG(tiny, (assets / "feeds" / "pictures" / e.path().filename()).c_str());
    SDL_FreeSurface(tiny);
    return assets.string();
  }();
  return dir;
}

// Adds libFuzzer flag `flag` ("-name=value") to the command line of LLVMFuzzerInitialize,
// which libFuzzer reads after it, unless the command line sets that flag itself.
inline void default_flag(int* argc, char*** argv, const char* flag) {
  const std::size_t name = std::strcspn(flag, "=") + 1;  // "-name=" is compared
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], flag, name) == 0) return;
  static std::vector<char*> args;  // what *argv points to from now on, for the whole run
  args.assign(*argv, *argv + *argc);
  args.push_back(const_cast<char*>(flag));
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
}

inline void quiet_log() {
  if (!std::getenv("GW_FUZZ_LOG")) log::set_stderr(false);  // GW_FUZZ_LOG=1 shows it when reproducing a crash
}

// A property the target checks broke: a crash libFuzzer reports with the input.
[[noreturn]] inline void broken(const char* what) {
  log::set_stderr(true);
  log::write(std::string("fuzz: ") + what);
  std::abort();
}

}  // namespace gw::fuzz
