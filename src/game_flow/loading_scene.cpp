#include "game_flow/loading_scene.hpp"

#include "ads/orvex_sdk.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"

void LoadingScene::on_start() {
  gw::Engine::current().time().set_time_scale(1);
  OrvexSdk::AskBanner();
  invoke("LateStart", 5.0f);
}

void LoadingScene::LateStart() { gw::Engine::current().load_scene("Game"); }

GW_COMPONENT(LoadingScene, [](gw::TypeBuilder<LoadingScene>& t) { t.method("LateStart", &LoadingScene::LateStart); });
