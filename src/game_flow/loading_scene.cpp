#include "game_flow/loading_scene.hpp"

#include "ads/orvex_sdk.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"

void LoadingScene::on_start() {
  engine().time().set_time_scale(1);
  OrvexSdk::AskBanner(engine());
  invoke("LateStart", 5.0f);
}

void LoadingScene::LateStart() { engine().load_scene("Game"); }

GW_COMPONENT(LoadingScene, [](gw::TypeBuilder<LoadingScene>& t) { t.method("LateStart", &LoadingScene::LateStart); });
