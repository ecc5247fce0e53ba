#pragma once
// A fixture for the stand-in ad networks: an engine on the simulated clock, the title's ad
// settings in a temporary file, the log and trace captured, addresses "opened" by /bin/true,
// analytics to a temporary file, and the window's size under the test's control.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/adnet/ad_networks.hpp"
#include "platform/adnet/screen_orientation.hpp"
#include "platform/adnet/test_ad_screen.hpp"
#include "platform/analytics/analytics.hpp"
#include "platform/app/app.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/trace.hpp"
#include "test_support.hpp"

namespace gw::test {

class AdnetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    saved_identity_ = App::identity();
    std::string tmpl = (std::filesystem::temp_directory_path() / "gw-ads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    AppIdentity id;
    id.title = "career";
    id.app_id = "com.example.game";
    id.product_name = "Example Game";
    id.development_build = true;
    id.settings["ads_settings"] = settings_path();
    App::set_identity(id);
    write_settings(nlohmann::json::object());
    Analytics::set_file(dir_ + "/analytics.jsonl");
    setenv("GW_URL_OPENER", "true", 1);  // open_url starts /bin/true and logs "opened <url>"
    window_ = {1280, 720};
    adnet::ScreenOrientation::set_window_size_source([this] { return window_; });
    adnet::ScreenOrientation::set_device_source({});
  }
  void TearDown() override {
    adnet::ScreenOrientation::set_window_size_source({});
    adnet::ScreenOrientation::set_device_source({});
    unsetenv("GW_URL_OPENER");
    Analytics::set_file({});
    App::set_identity(saved_identity_);
    std::filesystem::remove_all(dir_);
  }

  std::string settings_path() const { return dir_ + "/ads.json"; }

  // Every network loads in half a second and plays its videos for two, unless a test says
  // otherwise; `extra` is merged over that.
  void write_settings(const nlohmann::json& extra) {
    nlohmann::json j = {{"testMode",
                         {{"admob", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                          {"applovin", {{"load_seconds", 0.5}}},
                          {"corra", {{"load_seconds", 0.5}, {"show_seconds", 2}}},
                          {"startapp", {{"load_seconds", 0.5}, {"show_seconds", 2}}}}}};
    j.merge_patch(extra);
    std::ofstream(settings_path()) << j.dump(1);
  }

  // The test ads on the screen now (not closing), of one network and format when given.
  std::vector<adnet::TestAdScreen*> screens(const std::string& network = {}, const std::string& format = {}) {
    std::vector<adnet::TestAdScreen*> out;
    for (adnet::TestAdScreen* s : engine.find_components<adnet::TestAdScreen>(true))
      if (!s->closing() && (network.empty() || s->look().network == network) &&
          (format.empty() || s->look().format == format))
        out.push_back(s);
    return out;
  }

  // The full-screen test ads up now: what covers the game (banners left out).
  std::vector<adnet::TestAdScreen*> full_screens(const std::string& network = {}) {
    std::vector<adnet::TestAdScreen*> out;
    for (adnet::TestAdScreen* s : screens(network))
      if (s->kind() == adnet::TestAdScreen::Kind::FullScreen) out.push_back(s);
    return out;
  }

  void run(double seconds) { run_for(engine, seconds); }
  void frame() { engine.frame(kFrame); }

  Engine engine;
  log::Capture log;
  trace::Capture trace;
  std::string dir_;
  glm::ivec2 window_{1280, 720};

private:
  AppIdentity saved_identity_;
};

}  // namespace gw::test
