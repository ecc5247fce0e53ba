// The settings files: the input is read as a title file (assets/titles/<id>.json) and as the
// title's ad settings, which a scene holding the ad service, the networks and the native ad
// then reads and acts on: a second and a half to load, then each rotation is asked to show an
// ad (twice, so skipFirst rotations show too) and a second runs. A title that loads must make sense.
// The ad scene reads the input only through the ad settings it gets (AdSettings::read): when
// those are none (not JSON, not an object, too deep: the reader says why), the scene does for
// that input what it did for the first such one, so it runs for the first of them only.
// The frames are a tenth of a second each: what the ads do waits on game time, and the frames
// a sixtieth of a second apart in between would only repeat the same idle frame.
#include <cstdint>

#include "ads/orvex_sdk.hpp"
#include "platform/adnet/ad_settings.hpp"
#include "app/title.hpp"
#include "fuzz_support.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"

namespace {

std::string g_dir;
bool g_ran_without_settings = false;  // the ad scene has run once on no settings
constexpr double kFrame = 0.1;

constexpr const char* kAdScene = R"({"objects": [
  {"name": "Ads", "components": [{"type": "OrvexSdk"}]},
  {"name": "Picture", "components": [{"type": "Image"}]},
  {"name": "Native", "components": [{"type": "AdMobNativeAdvance", "imgMain": "/Picture"}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gw::fuzz::quiet_log();
  g_dir = gw::fuzz::scratch_dir();
  ::setenv("GW_URL_OPENER", "true", 1);  // an address the settings open starts /bin/true, not a browser
  gw::AppIdentity id;
  id.title = "fuzz";
  id.app_id = "com.groundworks.excavator";
  id.settings["ads_settings"] = g_dir + "/ads.json";
  gw::App::set_identity(id);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = gw::fuzz::text_of(data, size);
  gw::fuzz::write_file(g_dir + "/titles/fuzz.json", text);
  if (const std::optional<Title> t = Title::load(g_dir, "fuzz")) {
    if (t->levels < 1 || t->build_list.empty()) gw::fuzz::broken("a title without levels or scenes loaded");
  }

  gw::fuzz::write_file(g_dir + "/ads.json", text);
  if (gw::adnet::AdSettings::read().empty()) {
    if (g_ran_without_settings) return 0;
    g_ran_without_settings = true;
  }
  gw::Engine engine;
  engine.set_assets_dir(GW_ASSETS_DIR);
  if (!engine.load_scene_json(kAdScene, "Ads")) return 0;
  for (int i = 0; i < 15; ++i) engine.frame(kFrame);
  if (OrvexSdk* ads = OrvexSdk::Instance())
    for (int ask = 0; ask < 2; ++ask)
      for (int rotation = 0; rotation < 4; ++rotation) ads->ShowSequence(rotation);
  for (int i = 0; i < 10; ++i) engine.frame(kFrame);
  return 0;
}
