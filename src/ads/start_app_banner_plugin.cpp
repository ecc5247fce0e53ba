/*
 * Polls the screen's orientation name each frame and compares it with the remembered one; the
 * check that finds a turn also stores the new name, so one turn causes one reload.
 */
#include "ads/start_app_banner_plugin.hpp"

#include "platform/adnet/screen_orientation.hpp"
#include "platform/adnet/start_app.hpp"
#include "platform/core/type_info.hpp"

using gw::adnet::ScreenOrientation;
using gw::adnet::StartApp;

void StartAppBannerPlugin::on_start() {
  const ScreenOrientation::Device d = ScreenOrientation::device();
  if (d == ScreenOrientation::Device::LandscapeLeft) currentOrientation = "Landscape";
  else if (d == ScreenOrientation::Device::Portrait) currentOrientation = "Portrait";
}

void StartAppBannerPlugin::on_frame() {
  if (hasOrientationChanged()) reloadStartAppBanners();
}

// Calling this has a side effect: with "Portrait" remembered and "Landscape" on screen it stores
// "Landscape" and returns true, so a second call returns false while the screen stays that way.
bool StartAppBannerPlugin::hasOrientationChanged() {
  const std::string screen = ScreenOrientation::name();
  if (screen == "Landscape" && currentOrientation == "Portrait") {
    currentOrientation = "Landscape";
    return true;
  }
  if (screen == "Portrait" && currentOrientation == "Landscape") {
    currentOrientation = "Portrait";
    return true;
  }
  return false;
}

void StartAppBannerPlugin::reloadStartAppBanners() {
  // An edge without a banner stays empty. The replacement is of the Automatic type, whatever type
  // the removed banner had.
  if (StartApp::IsBannerExist(StartApp::BannerPosition::Bottom)) {
    StartApp::RemoveBanner(StartApp::BannerPosition::Bottom);
    StartApp::AddBanner(StartApp::BannerType::Automatic, StartApp::BannerPosition::Bottom);
  }
  if (StartApp::IsBannerExist(StartApp::BannerPosition::Top)) {
    StartApp::RemoveBanner(StartApp::BannerPosition::Top);
    StartApp::AddBanner(StartApp::BannerType::Automatic, StartApp::BannerPosition::Top);
  }
}

GW_COMPONENT(StartAppBannerPlugin, [](gw::TypeBuilder<StartAppBannerPlugin>& t) {
  t.field("currentOrientation", &StartAppBannerPlugin::currentOrientation).runtime();
});
