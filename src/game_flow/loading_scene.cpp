/*
 * Shows the loading screen for a fixed time by starting a delayed call that opens the game scene.
 */
#include "game_flow/loading_scene.hpp"

#include "ads/orvex_sdk.hpp"
#include "game_flow/flow_names.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"

void LoadingScene::on_start() {
  // The delay counts game time, so a scale of 0 left by a paused game would keep it from ending.
  engine().time().set_time_scale(1);
  OrvexSdk::AskBanner(engine());
  invoke(ops::kLateStart, 5.0f);
}

void LoadingScene::LateStart() { engine().load_scene(scenes::kGame); }

GW_COMPONENT(LoadingScene,
             [](gw::TypeBuilder<LoadingScene>& t) { t.method(ops::kLateStart, &LoadingScene::LateStart); });
