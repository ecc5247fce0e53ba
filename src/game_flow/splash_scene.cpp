/*
 * Starts a sequence with the scene that waits without holding up the frames, then loads the main
 * menu.
 */
#include "game_flow/splash_scene.hpp"

#include "game_flow/flow_names.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"

void SplashScene::on_start() { start_sequence(go_to_menu()); }

gw::Sequence SplashScene::go_to_menu() {
  co_await gw::wait_seconds(3);
  engine().load_scene(scenes::kMainMenu);
}

GW_COMPONENT_NO_FIELDS(SplashScene);
