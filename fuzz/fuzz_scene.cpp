// Scene and prefab files: the input is read as a scene and, stored as a prefab of its own,
// placed by name; it may place the game's real prefabs (copied into the scratch assets) and
// itself. Nothing may crash or hang, whatever the JSON holds.
//
// What an input costs varies a thousandfold: a prefab that places itself several times is
// expanded up to the loader's bound of 100,000 objects (half a second and more here), most
// inputs take a millisecond. libFuzzer is told to give each input a share of the mutations
// in inverse proportion to its time (-entropic_scale_per_exec_time=1, unless the command line
// says otherwise): the slow ones stay in the corpus and are still mutated, but no longer take
// half of the run's time.
#include <cstdint>
#include <filesystem>

#include "fuzz_support.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_file.hpp"

namespace {
std::string g_assets;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gw::fuzz::default_flag(argc, argv, "-entropic_scale_per_exec_time=1");
  gw::fuzz::quiet_log();
  g_assets = gw::fuzz::scratch_dir() + "/assets";
  namespace fs = std::filesystem;
  fs::create_directories(g_assets + "/prefabs");
  for (const auto& e : fs::directory_iterator(std::string(GW_ASSETS_DIR) + "/prefabs"))
    fs::copy_file(e.path(), g_assets + "/prefabs/" + e.path().filename().string(),
                  fs::copy_options::overwrite_existing);
  static gw::Engine engine;  // paths that leave the new tree are looked up in the engine's scene
  engine.set_assets_dir(g_assets);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = gw::fuzz::text_of(data, size);
  (void)gw::SceneFile::parse(text, "fuzz", g_assets);
  gw::fuzz::write_file(g_assets + "/prefabs/fuzz.json", text);
  (void)gw::SceneFile::instantiate_prefab("fuzz", g_assets);
  return 0;
}
